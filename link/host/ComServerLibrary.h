// The COM-server client library, loaded with dlopen from an absolute path
// and never unloaded while a connection may call back into the program.
// Every wrapper looks its entry point up by name at each call: a library
// lacking one answers kMissing (-100) for it and nothing is called.
#pragma once

#include "ComServerClient.h"
#include "WholeFile.h"

#include <QString>

#include <cstdint>
#include <optional>

class TComServerLibrary {
public:
    static constexpr int32_t kMissing = -100;

    TComServerLibrary() = default;
    TComServerLibrary(const TComServerLibrary&) = delete;
    TComServerLibrary& operator=(const TComServerLibrary&) = delete;
    ~TComServerLibrary();

    // Loads the library at path, unless it is loaded already. A path that is
    // empty or not absolute is refused without a search of the library
    // folders, and so is anything that is no regular file. Call it only while
    // no connection is open: a library loaded from another path before is
    // unloaded. False with the reason.
    bool Load(const QString& path, QString& error);
    bool Loaded() const { return handle_ != nullptr; }

    int32_t OpenComPorts(const QString& machineName);
    int32_t SetClientName(const QString& clientName);
    int32_t SetPacketHandle(TComServerPacketProc code, void* object);
    int32_t SetMessageHandle(TComServerMessageProc code, void* object);
    bool Client0IsReadyForUser();
    int32_t SendPacket(uint8_t portNumber, const QByteArray& block);
    int32_t AddAbonent(uint8_t portNumber, uint16_t route);
    int32_t DeleteAbonent(uint8_t portNumber, uint16_t route);
    int32_t DeleteAllAbonents();
    int32_t CloseComPorts();

private:
    template <typename TEntry, typename... TArgs>
    int32_t Call(const char* name, TArgs... args);

    void* handle_ = nullptr;
    QString path_;
    std::optional<TRegularFile> file_;  // what handle_ was loaded from
};
