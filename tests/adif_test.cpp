// The ADIF band of a frequency: each band's edges belong to it, the gaps to none.
#include "files/adif.h"

#include <gtest/gtest.h>

namespace {

TEST(AdifBand, TheBandThatHoldsTheFrequencyEdgesIncluded) {
  const struct {
    uint64_t hz;
    const char* band;
  } cases[] = {
      {1'799'999, ""},        {1'800'000, "160m"},    {1'999'000, "160m"},
      {3'580'000, "80m"},     {5'357'000, "60m"},     {7'040'000, "40m"},
      {10'142'000, "30m"},    {14'000'000, "20m"},    {14'070'000, "20m"},
      {14'350'000, "20m"},    {14'350'001, ""},       {18'100'000, "17m"},
      {21'080'000, "15m"},    {24'920'000, "12m"},    {28'120'000, "10m"},
      {29'700'000, "10m"},    {26'965'000, ""},       {50'000'000, "6m"},
      {54'000'000, "6m"},     {54'000'001, "5m"},     {70'200'000, "4m"},
      {144'800'000, "2m"},    {432'000'000, "70cm"},  {135'700, "2190m"},
      {475'000, "630m"},      {1'296'000'000, "23cm"}, {0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    EXPECT_EQ(AdifBand(c.hz), c.band);
  }
}

TEST(AdifRecord, TheFrequencyInMegahertzWithItsBand) {
  const platform::UtcDateTime at{{2026, 3, 5, 4}, {7, 4, 0, 0}};
  const struct {
    uint64_t hz;
    const char* fields;
  } cases[] = {
      {14'070'000, "<MODE:3>PAC <BAND:3>20m <FREQ:9>14.070000 <EOR>"},
      {3'583'250, "<MODE:3>PAC <BAND:3>80m <FREQ:8>3.583250 <EOR>"},
      {26'965'000, "<MODE:3>PAC <FREQ:9>26.965000 <EOR>"},  // in no band: FREQ alone
      {0, "<MODE:3>PAC <EOR>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    const std::string record = AdifRecord({"DL1AB", 'P', at, at, "", "", c.hz});
    EXPECT_NE(record.find(c.fields), std::string::npos) << record;
  }
}

}  // namespace
