#include "plugins/PluginHost.h"

#include <QDir>
#include <QThread>

#include <cstring>

namespace {

constexpr TProjectGuid kUnknownGuid = PROJECT_GUID_IUNKNOWN;
constexpr TProjectGuid kHostGuid = PROJECT_GUID_IPROJECTHOST;

bool SameGuid(const TProjectGuid& a, const TProjectGuid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// An interface whose table lacks a function would crash the host at the
// first call of it.
bool CompleteLib(const IProjectLib* lib) {
    const IProjectLibVtbl* t = lib->Vtbl;
    return t && t->QueryInterface && t->AddRef && t->Release && t->Notify && t->IsBusy && t->GetActions && t->Execute;
}

// Counts the calls into plug-ins that are still running: a plug-in may serve
// events (a dialog of its own) and so let the operator close the window
// from inside its call; it must not be released under its own feet.
class TPluginCall {
public:
    explicit TPluginCall(int& depth) : depth_(depth) { ++depth_; }
    ~TPluginCall() { --depth_; }

private:
    int& depth_;
};

}  // namespace

TPluginHost::TPluginHost(const QString& settingsPath, void* application, IPluginHostUi& ui, TPluginTrust trust)
    : settingsPath_(settingsPath.toUtf8()), application_(application), ui_(ui), trust_(std::move(trust)) {
    static const IProjectHostVtbl table = {
        [](IProjectHost* self, const TProjectGuid* iid, void** object) -> int32_t {
            if (!object)
                return PROJECT_E_POINTER;
            if (!iid || !(SameGuid(*iid, kUnknownGuid) || SameGuid(*iid, kHostGuid))) {
                *object = nullptr;
                return PROJECT_E_NOINTERFACE;
            }
            self->Vtbl->AddRef(self);
            *object = self;
            return PROJECT_S_OK;
        },
        // The main window owns the host; the count only answers.
        [](IProjectHost* self) -> uint32_t { return ++reinterpret_cast<TObject*>(self)->Owner->references_; },
        [](IProjectHost* self) -> uint32_t { return --reinterpret_cast<TObject*>(self)->Owner->references_; },
        [](IProjectHost* self, int32_t index, const void** value) -> int32_t {
            return reinterpret_cast<TObject*>(self)->Owner->GetHostValue(index, value);
        },
        [](IProjectHost* self, int32_t index) -> int32_t {
            return reinterpret_cast<TObject*>(self)->Owner->EnableHost(index);
        },
    };
    object_.Base.Vtbl = &table;
    object_.Owner = this;
}

TPluginHost::~TPluginHost() {
    for (TLibraryElement& element : elements_)
        ReleaseLib(element.Lib);
}

// ------------------------------------------------------------- host values

int32_t TPluginHost::GetHostValue(int32_t index, const void** value) const {
    // Both values are fixed when the host is made, so any thread may read them.
    if (!value)
        return -1;
    switch (index) {
    case PROJECT_HOST_SETTINGS_PATH: *value = settingsPath_.constData(); return 0;
    case PROJECT_HOST_KIND: *value = &hostKind_; return 0;
    default: return -1;
    }
}

int32_t TPluginHost::EnableHost(int32_t index) {
    if (index != PROJECT_HOST_DISABLE && index != PROJECT_HOST_ENABLE)
        return -1;
    const bool enabled = index == PROJECT_HOST_ENABLE;
    // Widgets belong to the main thread: a call from another one is carried
    // out there, after the calling thread has gone on.
    if (QThread::currentThread() == mainThread_.thread())
        ui_.SetHostEnabled(enabled);
    else
        QMetaObject::invokeMethod(
            &mainThread_, [this, enabled] { ui_.SetHostEnabled(enabled); }, Qt::QueuedConnection);
    return -1;
}

// ----------------------------------------------------------------- loading

void TPluginHost::LoadPlugins(const QString& programFolder) {
    const auto log = [this](const QString& text) { Log(text); };
    const TPluginListing listing = ListPluginFolder(QDir(programFolder).filePath(QStringLiteral("TC65")), trust_, log);
    for (const TPluginListing::TEntry& entry : listing.Entries) {
        std::optional<TFileDescriptor> file = OpenPlugin(listing, entry, trust_, log);
        if (file && LoadPlugin(listing.PathOf(entry), std::move(*file)) == TLoadStep::Stop)
            return;
    }
}

TPluginHost::TLoadStep TPluginHost::LoadPlugin(const QString& path, TFileDescriptor file) {
    QString error;
    auto* init =
        reinterpret_cast<TProjectLibInit>(dlls_.GetDllProc(path, std::move(file), PROJECT_LIB_INIT_NAME, error));
    if (!init) {
        Log(QStringLiteral("Модуль расширения %1 пропущен: %2").arg(path, error));
        return TLoadStep::Next;
    }
    IProjectLib* lib = nullptr;
    int32_t result = 0;
    {
        TPluginCall call(callDepth_);
        result = init(Interface(), application_, &lib);
    }
    if (result != 0)
        return StopLoading(path, QStringLiteral("ошибка инициализации"), result, lib);
    if (!lib)
        return TLoadStep::Next;
    if (!CompleteLib(lib)) {
        Log(QStringLiteral("Модуль расширения %1 пропущен: неполный интерфейс").arg(path));
        ReleaseLib(lib);
        return TLoadStep::Next;
    }
    return AddPluginActions(path, lib);
}

TPluginHost::TLoadStep TPluginHost::AddPluginActions(const QString& path, IProjectLib* lib) {
    lists_.push_back(std::make_unique<TPluginActionList>());
    TPluginActionList& list = *lists_.back();
    int32_t result = 0;
    {
        TPluginCall call(callDepth_);
        result = lib->Vtbl->GetActions(lib, list.Interface());
    }
    list.Close();
    if (result != 0)
        return StopLoading(path, QStringLiteral("ошибка при получении действий"), result, lib);
    // A plug-in gets all its buttons or none: a button without its action
    // would find no plug-in when clicked.
    if (const QString refusal = list.Refusal(); !refusal.isEmpty()) {
        Log(QStringLiteral("Модуль расширения %1 не добавлен: %2").arg(path, refusal));
        ReleaseLib(lib);
        return TLoadStep::Next;
    }
    TLibraryElement element;
    element.Lib = lib;
    element.Actions = list.TakeActions();
    element.FirstTag = nextTag_;
    nextTag_ += int(element.Actions.size());
    elements_.push_back(std::move(element));
    return TLoadStep::Next;
}

// A failed ProjectLibInit or GetActions stands for an error that ends the
// loading: the plug-ins after this one are not loaded.
TPluginHost::TLoadStep TPluginHost::StopLoading(const QString& path, const QString& what, int32_t result,
                                                IProjectLib* lib) {
    Log(QStringLiteral("Модуль расширения %1: %2 (код %3), загрузка модулей прекращена").arg(path, what).arg(result));
    ReleaseLib(lib);
    return TLoadStep::Stop;
}

void TPluginHost::ReleaseLib(IProjectLib* lib) {
    if (lib && lib->Vtbl && lib->Vtbl->Release)
        lib->Vtbl->Release(lib);
}

// ------------------------------------------------------- buttons and calls

std::vector<TPluginButton> TPluginHost::Buttons() const {
    std::vector<TPluginButton> buttons;
    for (const TLibraryElement& element : elements_)
        for (size_t i = 0; i < element.Actions.size(); ++i)
            buttons.push_back({element.FirstTag + int(i), &element.Actions[i]});
    return buttons;
}

bool TPluginHost::PluginActionClick(int tag) {
    for (const TLibraryElement& element : elements_) {
        const int position = tag - element.FirstTag;
        if (position < 0 || position >= int(element.Actions.size()))
            continue;
        IProjectLib* lib = element.Lib;
        TPluginCall call(callDepth_);
        lib->Vtbl->Execute(lib, element.Actions[size_t(position)].Id);
        return true;
    }
    return false;
}

void TPluginHost::Notify(int32_t code) {
    TPluginCall call(callDepth_);
    for (const TLibraryElement& element : elements_)
        element.Lib->Vtbl->Notify(element.Lib, code, 0);
}

bool TPluginHost::ReleasePlugins() {
    if (callDepth_ > 0)
        return false;
    while (!elements_.empty()) {
        IProjectLib* lib = elements_.front().Lib;
        int32_t busy = 0;
        {
            TPluginCall call(callDepth_);
            busy = lib->Vtbl->IsBusy(lib);
        }
        if (busy != 0)
            return false;
        elements_.erase(elements_.begin());
        ReleaseLib(lib);
    }
    return true;
}
