// Where the console stream's bytes go: the console driver on a real or test
// platform, or a capturing string in layout tests.
#pragma once

#include <string>
#include <string_view>

namespace ph {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void writeBytes(std::string_view bytes) = 0;
};

class StringSink : public ByteSink {
 public:
  void writeBytes(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

}  // namespace ph
