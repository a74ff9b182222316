// An external encoder fed through its standard input. Started from an
// argument list (never a shell, so any path is passed as it is); what it
// says on standard error is kept for the message when it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qm {

class ChildProcess;

// The full path of `program` on the PATH given (colon-separated), if any.
std::optional<std::string> FindOnPath(const std::string& program, const std::string& path);
// The same on this process's PATH.
std::optional<std::string> FindProgram(const std::string& program);

class EncoderProcess {
 public:
  // Starts `program` with `args` and the `passed` descriptors (as
  // ChildProcess passes them); throws std::runtime_error when it cannot.
  EncoderProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<int>& passed = {});
  ~EncoderProcess();  // kills it if still running
  EncoderProcess(const EncoderProcess&) = delete;
  EncoderProcess& operator=(const EncoderProcess&) = delete;

  // False once the encoder no longer reads (it stopped or failed).
  bool Write(const uint8_t* data, std::size_t size);
  // Closes its input and waits: true when it exited with status 0.
  bool Finish();
  void Kill();
  // The last lines it wrote on standard error, joined by newlines.
  std::string ErrorTail(std::size_t lines = 6) const;

 private:
  void Wait();

  std::unique_ptr<ChildProcess> child_;
  int status_ = -1;
  std::string errors_;  // written by the reader thread until it is joined
  std::thread reader_;
};

}  // namespace qm
