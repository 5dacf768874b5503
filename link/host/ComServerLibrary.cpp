#include "ComServerLibrary.h"

#include "HostTrace.h"
#include "WholeFile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

// The most a send block may carry to the library in one record.
constexpr int32_t kMaxRecord = 255;
// No client library comes near this; anything larger is not one.
constexpr qint64 kMaxLibraryBytes = 256 * 1024 * 1024;

}  // namespace

TComServerLibrary::~TComServerLibrary() {
    if (handle_)
        dlclose(handle_);
}

bool TComServerLibrary::Load(const QString& path, QString& error) {
    if (handle_ && path == path_)
        return true;
    // dlopen searches the library folders for a bare name and the current
    // folder's tree for a relative one: only the file the settings name
    // exactly may be loaded.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
        error = QStringLiteral("путь к библиотеке должен быть полным: \"%1\"").arg(path);
        return false;
    }
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
    // dlopen opens by name, and would wait for ever on a FIFO: it gets the
    // name of a descriptor checked to be a regular file, kept open while the
    // library is loaded, since the loader knows the module by that name.
    TRegularFile file = TRegularFile::Open(path, kMaxLibraryBytes);
    if (!file.IsOpen()) {
        qCDebug(lcHost) << "COM-server library refused:" << path << file.Problem();
        error = QStringLiteral("библиотека не загружается: \"%1\"").arg(path);
        return false;
    }
    handle_ = dlopen(QFile::encodeName(file.DescriptorPath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        qCDebug(lcHost) << "COM-server library not loaded:" << (reason ? reason : "unknown reason");
        error = QStringLiteral("библиотека не загружается: \"%1\"").arg(path);
        return false;
    }
    path_ = path;
    file_ = std::move(file);  // a descriptor of an earlier library closes only now
    return true;
}

template <typename TEntry, typename... TArgs>
int32_t TComServerLibrary::Call(const char* name, TArgs... args) {
    void* entry = handle_ ? dlsym(handle_, name) : nullptr;
    if (!entry) {
        qCDebug(lcHost) << "COM-server library: no entry point" << name;
        return kMissing;
    }
    return reinterpret_cast<TEntry>(entry)(args...);
}

int32_t TComServerLibrary::OpenComPorts(const QString& machineName) {
    const QByteArray text = machineName.toUtf8();
    return Call<TOpenComPorts>("OpenComPorts", text.constData());
}

int32_t TComServerLibrary::SetClientName(const QString& clientName) {
    const QByteArray text = clientName.toUtf8();
    return Call<TSetClientName>("SetClientName", text.constData());
}

int32_t TComServerLibrary::SetPacketHandle(TComServerPacketProc code, void* object) {
    return Call<TSetPacketHandle>("SetPacketHandle", code, object);
}

int32_t TComServerLibrary::SetMessageHandle(TComServerMessageProc code, void* object) {
    return Call<TSetMessageHandle>("SetMessageHandle", code, object);
}

bool TComServerLibrary::Client0IsReadyForUser() {
    const int32_t ready = Call<TClient0IsReadyForUser>("Client0IsReadyForUser");
    return ready != 0 && ready != kMissing;
}

int32_t TComServerLibrary::SendPacket(uint8_t portNumber, const QByteArray& block) {
    const uint8_t port = portNumber;
    return Call<TSendPacket>("SendPacket", &port, reinterpret_cast<const uint8_t*>(block.constData()), kMaxRecord);
}

int32_t TComServerLibrary::AddAbonent(uint8_t portNumber, uint16_t route) {
    return Call<TAddAbonent>("AddAbonent", portNumber, route);
}

int32_t TComServerLibrary::DeleteAbonent(uint8_t portNumber, uint16_t route) {
    return Call<TDeleteAbonent>("DeleteAbonent", portNumber, route);
}

int32_t TComServerLibrary::DeleteAllAbonents() { return Call<TDeleteAllAbonents>("DeleteAllAbonents"); }

int32_t TComServerLibrary::CloseComPorts() { return Call<TCloseComPorts>("CloseComPorts"); }
