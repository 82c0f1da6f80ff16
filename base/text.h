// Texts as the program keeps them: length-prefixed, code page 437 bytes, at most N
// of them (255 unless a field is declared shorter). Every assignment and append cuts
// at the capacity, so the program's field-width rules hold wherever a text is stored.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <std::size_t N>
class PString {
  static_assert(N >= 1 && N <= 255, "a length-prefixed text holds 1 to 255 bytes");

 public:
  static constexpr std::size_t capacity = N;

  PString() = default;
  PString(std::string_view s) { assign(s); }  // NOLINT: texts convert as in the design
  PString(const char* s) : PString(std::string_view(s)) {}
  template <std::size_t M>
  PString(const PString<M>& other) : PString(other.view()) {}  // NOLINT

  PString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  PString& operator=(const char* s) { return *this = std::string_view(s); }
  template <std::size_t M>
  PString& operator=(const PString<M>& other) {
    return *this = other.view();
  }

  void assign(std::string_view s) {
    const std::size_t n = std::min(N, s.size());
    std::copy_n(s.data(), n, data_.data());
    len_ = uint8_t(n);
  }
  PString& operator+=(std::string_view s) {
    const std::size_t used = std::min<std::size_t>(len_, N);
    const std::size_t add = std::min(N - used, s.size());
    std::copy_n(s.data(), add, data_.data() + used);
    len_ = uint8_t(used + add);
    return *this;
  }
  PString& operator+=(char c) { return *this += std::string_view(&c, 1); }
  template <std::size_t M>
  PString& operator+=(const PString<M>& other) {
    return *this += other.view();
  }

  std::size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  void clear() { len_ = 0; }
  std::string_view view() const {
    return std::string_view(data_.data(), std::min<std::size_t>(len_, N));
  }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  // 0-based byte access; at() gives the byte as unsigned, as code page 437 wants.
  char& operator[](std::size_t i) { return data_[i]; }
  char operator[](std::size_t i) const { return data_[i]; }
  uint8_t at(std::size_t i) const { return uint8_t(data_[i]); }

  bool contains(std::string_view s) const { return view().find(s) != std::string_view::npos; }
  bool operator==(std::string_view s) const { return view() == s; }
  template <std::size_t M>
  bool operator==(const PString<M>& other) const {
    return view() == other.view();
  }

 private:
  uint8_t len_ = 0;
  std::array<char, N> data_{};
};

using Text = PString<255>;

// Concatenation cuts at 255 bytes, as every text of the program does.
template <std::size_t N>
Text operator+(const PString<N>& a, std::string_view b) {
  Text t(a);
  t += b;
  return t;
}
template <std::size_t N>
Text operator+(const PString<N>& a, char b) {
  Text t(a);
  t += b;
  return t;
}
template <std::size_t N>
Text operator+(std::string_view a, const PString<N>& b) {
  Text t(a);
  t += b.view();
  return t;
}
template <std::size_t N>
Text operator+(char a, const PString<N>& b) {
  Text t(std::string_view(&a, 1));
  t += b.view();
  return t;
}
template <std::size_t N, std::size_t M>
Text operator+(const PString<N>& a, const PString<M>& b) {
  Text t(a);
  t += b.view();
  return t;
}
