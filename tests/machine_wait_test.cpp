// The machine's wait on the host's descriptors: a source is serviced for its descriptor
// while it wants it watched, also when it left what came unread, and never while it
// has given the watch up, however long the bytes wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "platform/pc/machine.h"

namespace {

// A descriptor that stays readable: the source never reads it.
class UnreadPipe : public platform::EventSource {
 public:
  UnreadPipe() {
    EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0);
    EXPECT_EQ(write(fds_[1], "x", 1), 1);
  }
  ~UnreadPipe() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  int PollFd() const override { return wanted ? fds_[0] : -1; }
  void Service(short revents) override {
    if (revents & POLLIN) ++reports;
  }

  bool wanted = true;
  int reports = 0;

 private:
  int fds_[2] = {-1, -1};
};

TEST(MachineWaitTest, ASourceIsWokenForItsDescriptorOnlyWhileItWantsItWatched) {
  platform::UseHostClock();
  UnreadPipe source;
  platform::EventSourceChanged();
  platform::AddEventSource(&source);
  platform::Pump(20);
  EXPECT_EQ(source.reports, 1) << "readable and watched";
  platform::Pump(20);
  EXPECT_EQ(source.reports, 2) << "still readable, still watched: reported again";
  source.wanted = false;
  platform::Pump(20);
  platform::Pump(20);
  EXPECT_EQ(source.reports, 2) << "the watch given up: the bytes wait unseen";
  source.wanted = true;
  platform::Pump(20);
  EXPECT_EQ(source.reports, 3) << "watched again";
  platform::RemoveEventSource(&source);
  platform::EventSourceChanged();
}

}  // namespace
