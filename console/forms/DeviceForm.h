// The interface of every device child window. The main window reaches a
// child only through it: the tool-bar commands go to the active child, the
// periodic auto-poll to every child that is not minimised.
#pragma once

#include <cstdint>

enum TExportFormat : uint8_t {
    efText = 0,
    efHtml = 1,
    efSpreadsheet = 2,
    efXml = 3,
};

class IDeviceForm {
public:
    virtual ~IDeviceForm() = default;

    virtual void ReadFromDevice() = 0;
    virtual void WriteToDevice() = 0;
    virtual void ExportToFile(uint8_t format) = 0;
    virtual void Print() = 0;
    virtual void Preview() = 0;

    // Auto-poll reads only windows whose periodic read is harmless: not a
    // window that sends commands when it reads, holds the operator's unsaved
    // input or is in the middle of an operation. "Обновить" reads regardless.
    virtual bool MayAutoPoll() const = 0;
};
