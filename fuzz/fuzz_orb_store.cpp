// A registry store file written by anyone, read through every export that
// reads the store: each gives its default or its text under the library's
// conventions, and the port list read from it, once written back, reads
// back byte for byte.
#include "OrbFuzzSupport.h"

#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The machine-wide and per-user store file of this process, in a folder
// removed when the process ends.
class TStoreFolder {
public:
    TStoreFolder() {
        char folder[] = "/tmp/fuzz-orb-store-XXXXXX";
        Require(mkdtemp(folder) != nullptr);
        folder_ = folder;
        file_ = folder_ + "/store.ini";
        setenv("DESK_MACHINE_REGISTRY", file_.c_str(), 1);
        setenv("DESK_USER_REGISTRY", file_.c_str(), 1);
    }
    ~TStoreFolder() {
        unlink(file_.c_str());
        unlink((file_ + ".lock").c_str());
        rmdir(folder_.c_str());
    }
    const std::string& File() const { return file_; }

private:
    std::string folder_;
    std::string file_;
};

const std::string& StorePath() {
    static const TStoreFolder store;
    return store.File();
}

void RequireUtf8Lines(const TOrbStringList* list) {
    Require(list != nullptr && list->Count >= 0 && list->Count <= list->Capacity);
    for (int32_t i = 0; i < list->Count; ++i)
        Require(list->Items[i].Text != nullptr && CopyStr(list->Items[i].Text, nullptr, 0) >= 1);
}

std::vector<std::string> Lines(const TOrbStringList* list) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < list->Count; ++i)
        lines.emplace_back(list->Items[i].Text);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(StorePath().c_str(), "wb");
    Require(file != nullptr);
    Require(std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0);
    Require(std::fclose(file) == 0);

    TFuzzInput in(data, size);
    TCanaryBuffer parameter(in.Small());
    int32_t needed = 0;
    if (ParIdIndexOf(in.Int() % 16, parameter.Data(), parameter.Size(), &needed))
        CheckTextResult(needed, parameter);
    Require(parameter.CanaryIntact());
    TCanaryBuffer command(in.Small());
    if (GetOrbelineComServerFileName(command.Data(), command.Size(), &needed))
        CheckTextResult(needed, command);
    Require(command.CanaryIntact());
    ThereIsICRSupport();
    IsIBServerRunning();

    TOrbStringList* list = OrbStringListMake();
    FillBLDList(list);
    RequireUtf8Lines(list);
    Require(CreateAndReadPortList(&list));
    RequireUtf8Lines(list);
    const std::vector<std::string> ports = Lines(list);
    const bool stored = WriteAndFreePortList(&list);
    Require(list == nullptr);
    if (stored) {
        Require(CreateAndReadPortList(&list) && Lines(list) == ports);
        OrbStringListFree(list);
    }

    list = OrbStringListMake();
    const std::string format(reinterpret_cast<const char*>(data), size);
    const int32_t result =
        ORXStatusToStringList(0, list, true, static_cast<uint64_t>(in.Int()) << 32 | 0x1F00u, format.c_str());
    Require(result == 0 || result == kOrbInvalidArgument);
    RequireUtf8Lines(list);
    OrbStringListFree(list);
    return 0;
}
