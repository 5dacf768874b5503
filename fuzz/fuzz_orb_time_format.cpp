// The logger's time format from a host is any text: the family's date
// letters, quotes and "%" in every arrangement. One line is written, it
// ends as it must, and nothing reads or writes outside the texts.
#include "OrbFuzzSupport.h"
#include "OrbToolsHost.h"

namespace {

class TKeepingLogger : public TLogger {
public:
    void Write(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t type = in.Byte();
    TKeepingLogger logger;
    logger.TimeFormat.assign(reinterpret_cast<const char*>(data), size);  // any bytes, NULs included
    Require(AddMsgToLogger(type, "src", "pre", "text", nullptr, &logger));
    Require(logger.lines.size() == 1 && EndsWith(logger.lines[0], "src\tpre\ttext"));
    return 0;
}
