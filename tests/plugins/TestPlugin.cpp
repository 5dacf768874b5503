// The test plug-in: C++ on the plug-in contract's C header, built once and
// copied into a program's "TC65" folder under the names a test needs. The
// words of its file name choose what it does:
//   failinit     ProjectLibInit fails;
//   nolib        ProjectLibInit gives no interface;
//   failactions  GetActions fails;
//   smallicon    its small icons are 8 by 8 pixels;
//   many         5000 actions;
//   busy         IsBusy reports busy until TestPluginSetBusy(0);
//   walk         walks the program's commands (PluginWalk.h) and records the
//                walk in "<base name>.walk.jsonl" beside the copy;
//   look         with walk: only looks at the commands, runs none;
//   close        runs the command whose object name is the next word and
//                closes the main window once "<base name>.close" exists
//                beside the copy (PluginWalk.h);
// otherwise it has three actions, Ids 101, 102 and 103, captioned with its
// file's base name and the number ("A 1", "A 2", "A 3"). Each copy keeps a
// journal of the calls it got, which a test reads with dlsym on the copy.
#include "PluginWalk.h"
#include "plugins/ProjectLib.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct TPluginState {
    std::string path;
    std::string baseName;
    std::vector<std::string> words;
    bool busy = false;
    uint32_t references = 0;
    IProjectHost* host = nullptr;
    std::string journal;
    QByteArray largeIcon;
    QByteArray smallIcon;
    void (*duringExecute)(void*) = nullptr;
    void* duringExecuteContext = nullptr;
};

TPluginState& State() {
    static TPluginState state;
    return state;
}

bool Has(const char* word) {
    for (const std::string& w : State().words)
        if (w == word)
            return true;
    return false;
}

// The word after the one given, or nothing.
std::string WordAfter(const char* word) {
    const std::vector<std::string>& words = State().words;
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == word)
            return words[i + 1];
    return {};
}

void Journal(const std::string& line) { State().journal += line + "\n"; }

QByteArray Png(int side, QColor colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The copy's own file name, split into its words. The host loads it
// through its open descriptor, and keeps that open: the link names the file.
void ReadOwnName() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&ReadOwnName), &info);
    std::string name = info.dli_fname ? info.dli_fname : "";
    if (name.rfind("/proc/self/fd/", 0) == 0) {
        std::array<char, 4096> target{};
        const ssize_t length = readlink(name.c_str(), target.data(), target.size() - 1);
        name = length > 0 ? std::string(target.data(), size_t(length)) : std::string();
    }
    State().path = name;
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    TPluginState& state = State();
    state.baseName = name;
    state.words.clear();  // read again at every start: a copy may be started many times in one run
    std::string word;
    for (char c : name + "-") {
        if (c == '-' || c == '_') {
            state.words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
}

constexpr TProjectGuid kUnknownGuid = PROJECT_GUID_IUNKNOWN;
constexpr TProjectGuid kLibGuid = PROJECT_GUID_IPROJECTLIB;

int32_t QueryInterface(IProjectLib* self, const TProjectGuid* iid, void** object) {
    if (!object)
        return PROJECT_E_POINTER;
    if (!iid || (std::memcmp(iid, &kUnknownGuid, sizeof *iid) != 0 && std::memcmp(iid, &kLibGuid, sizeof *iid) != 0)) {
        *object = nullptr;
        return PROJECT_E_NOINTERFACE;
    }
    self->Vtbl->AddRef(self);
    *object = self;
    return PROJECT_S_OK;
}

uint32_t AddRef(IProjectLib*) { return ++State().references; }

uint32_t Release(IProjectLib*) {
    const uint32_t left = --State().references;
    Journal("release " + std::to_string(left));
    return left;
}

int32_t Notify(IProjectLib*, int32_t code, int32_t param) {
    Journal("notify " + std::to_string(code) + " " + std::to_string(param));
    WalkNote("notify " + std::to_string(code));
    return 0;
}

int32_t IsBusy(IProjectLib*) {
    Journal("isbusy");
    return State().busy ? 1 : 0;
}

int32_t GetActions(IProjectLib*, IProjectActionList* list) {
    Journal("getactions");
    if (Has("failactions"))
        return 1;
    const TPluginState& state = State();
    const int count = Has("many") ? 5000 : 3;
    for (int i = 1; i <= count; ++i) {
        const std::string caption = state.baseName + " " + std::to_string(i);
        const TVisualDescription action = {
            100 + i,
            caption.c_str(),
            reinterpret_cast<const uint8_t*>(state.largeIcon.constData()),
            size_t(state.largeIcon.size()),
            reinterpret_cast<const uint8_t*>(state.smallIcon.constData()),
            size_t(state.smallIcon.size()),
        };
        if (list->Vtbl->Add(list, &action) != 0) {
            Journal("refused " + std::to_string(i));
            break;
        }
    }
    return 0;
}

int32_t Execute(IProjectLib*, int32_t actionId) {
    Journal("execute " + std::to_string(actionId));
    WalkNote("execute " + std::to_string(actionId));
    if (State().duringExecute)
        State().duringExecute(State().duringExecuteContext);
    Journal("back from " + std::to_string(actionId));
    return 0;
}

const IProjectLibVtbl kTable = {QueryInterface, AddRef, Release, Notify, IsBusy, GetActions, Execute};
IProjectLib kLib = {&kTable};

}  // namespace

extern "C" PROJECT_LIB_EXPORT int32_t ProjectLibInit(IProjectHost* host, void* app, IProjectLib** lib) {
    ReadOwnName();
    TPluginState& state = State();
    state.host = host;
    state.busy = Has("busy");
    if (state.largeIcon.isEmpty()) {  // once per copy: what the host does with them is what counts
        state.largeIcon = Png(PROJECT_LARGE_ICON_SIDE, Qt::darkGreen);
        state.smallIcon = Png(Has("smallicon") ? 8 : PROJECT_SMALL_ICON_SIDE, Qt::darkBlue);
    }
    Journal(std::string("init ") + (app ? "app" : "noapp"));
    if (Has("failinit"))
        return 1;
    if (Has("nolib"))
        return 0;
    state.references = 1;
    *lib = &kLib;
    const std::string beside = state.path.substr(0, state.path.find_last_of('/') + 1) + state.baseName;
    if (Has("walk"))
        StartWalk(app, beside + ".walk.jsonl", !Has("look"));
    if (Has("close"))
        StartCloser(app, WordAfter("close"), beside + ".close");
    return 0;
}

// For the tests: the journal of this copy, the host it was handed, its busy
// state, and what runs in the middle of Execute (as a dialog of a plug-in
// would serve events there).
extern "C" PROJECT_LIB_EXPORT const char* TestPluginJournal() { return State().journal.c_str(); }
extern "C" PROJECT_LIB_EXPORT IProjectHost* TestPluginHost() { return State().host; }
extern "C" PROJECT_LIB_EXPORT void TestPluginSetBusy(int busy) { State().busy = busy != 0; }
extern "C" PROJECT_LIB_EXPORT void TestPluginDuringExecute(void (*callback)(void*), void* context) {
    State().duringExecute = callback;
    State().duringExecuteContext = context;
}
