// Play scripts: any text parses or fails with "FILE:LINE: reason"; object patterns match any
// name without recursion. The first line of the input is also used as a pattern against the
// second.
#include "FuzzSupport.h"
#include "platform/app/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  farm::fuzz::SetUpOnce();
  std::string text = farm::fuzz::Text(data, size);
  platform::ScriptRunner runner;
  std::string error;
  if (!runner.Parse(text, "fuzz.script", error)) {
    if (error.rfind("fuzz.script:", 0) != 0) farm::fuzz::Broken("errors name file and line");
    if (error.size() > 1000) farm::fuzz::Broken("errors are short");
  }
  size_t first = text.find('\n');
  if (first != std::string::npos) {
    size_t second = text.find('\n', first + 1);
    std::string pattern = text.substr(0, first);
    std::string name =
        text.substr(first + 1, second == std::string::npos ? second : second - first - 1);
    (void)platform::ScriptRunner::MatchPattern(pattern, name);
  }
  return 0;
}
