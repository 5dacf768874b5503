// The host's reading of a plug-in's action list: a stream of actions with
// null or arbitrary captions, icons that are raw bytes or PNG files claiming
// any size over arbitrary pixel data, null actions and runs of one action
// past the limit. Whatever comes, the list holds either every action it
// took, each within the limits, or none once it refused one; nothing is
// taken after a refusal or after it is closed.
#include "plugins/PluginActions.h"

#include "FuzzInput.h"
#include "PngBytes.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

QByteArray Bytes(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct TIcon {
    bool null = false;
    QByteArray bytes;
};

TIcon ReadIcon(TFuzzInput& in, uint32_t kind) {
    switch (kind) {
    case 0: return {true, {}};
    case 1: return {false, Bytes(in.Take(in.Number(2)))};
    default: {
        const uint32_t width = in.Number(2);
        const uint32_t height = in.Number(2);
        return {false, PngClaimingSize(width, height, Bytes(in.Take(in.Number(1))))};
    }
    }
}

const uint8_t* Pointer(const TIcon& icon) {
    return icon.null ? nullptr : reinterpret_cast<const uint8_t*>(icon.bytes.constData());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    TPluginActionList list;
    IProjectActionList* handle = list.Interface();
    size_t taken = 0;
    bool refused = false;
    for (int action = 0; !in.Empty() && action < 64; ++action) {
        const uint32_t flags = in.Number(1);
        const uint32_t repeat = flags & 0x80 ? in.Number(2) % 400 + 1 : 1;
        const int32_t id = int32_t(in.Number(4));
        // The caption ends at its first zero byte, as a C string does.
        std::string caption = Text(in.Take(in.Number(2) % 1200));
        const TIcon large = ReadIcon(in, flags >> 1 & 3);
        const TIcon small = ReadIcon(in, flags >> 3 & 3);
        const TVisualDescription description = {id,
                                                flags & 1 ? nullptr : caption.c_str(),
                                                Pointer(large),
                                                size_t(large.bytes.size()),
                                                Pointer(small),
                                                size_t(small.bytes.size())};
        for (uint32_t i = 0; i < repeat; ++i) {
            const int32_t result = handle->Vtbl->Add(handle, flags & 0x20 ? nullptr : &description);
            Require(result == 0 || result == -1);
            Require(!refused || result == -1);
            refused = result != 0;
            taken += result == 0;
        }
    }
    list.Close();
    Require(handle->Vtbl->Add(handle, nullptr) == -1);
    Require(list.Refusal().isEmpty() == !refused);
    const std::vector<TPluginAction> actions = list.TakeActions();
    Require(actions.size() == (refused ? 0 : taken));
    Require(actions.size() <= kMaxPluginActions);
    for (const TPluginAction& action : actions) {
        Require(action.LargeIcon.size() == QSize(PROJECT_LARGE_ICON_SIDE, PROJECT_LARGE_ICON_SIDE));
        Require(action.SmallIcon.size() == QSize(PROJECT_SMALL_ICON_SIDE, PROJECT_SMALL_ICON_SIDE));
        Require(size_t(action.Caption.toUtf8().size()) <= kMaxPluginCaptionBytes);
    }
    return 0;
}
