// The controller's parameter descriptors, one row per id 0..191:
// type, group, flags, service, restart, min version, max version, order, name.
#include "messages/ParamDescTable.h"

namespace {

// Row for an id that has no parameter, so the array stays indexed directly by id (27–30, 52–63,
// 77–79 and others); its members take TParamDescRec's default initializers.
constexpr TParamDescRec kNoParam{};
// The shown flag alone, without pfWritable. Row 31 is the reverse case: it has pfWritable without
// pfShown.
constexpr uint8_t kReadOnly = pfShown;
// Both flags: the row is shown and writable.
constexpr uint8_t kReadWrite = pfShown | pfWritable;

}  // namespace

// Row n describes id n, and the trailing comment on each row gives that id, so a row must never be
// inserted or removed out of place. The double braces are needed because std::array wraps a plain
// array. Fewer initializers than kParamCount compile and leave the trailing rows
// default-initialized like kNoParam, while more do not compile, so a new id needs both its row and
// a matching kParamCount. The version columns bound where a row applies: row 2 carries max
// 1010400, row 16 carries min and max both 1010200, and most rows use kNoMaxVersion as their max.
// The same name may appear under several groups, as with ids 18, 162 and 168, so the group column,
// not the name, tells those rows apart.
const std::array<TParamDescRec, kParamCount> kParamDescTable = {{
    {ptDateTime, 6, kReadWrite, 0, 0, 0, kNoMaxVersion, 10, u"Дата и время"},                                      // 0
    {ptString, 0, kReadWrite, 0, 1, 0, kNoMaxVersion, 10, u"Параметры GPRS-соединения основной SIM-карты"},        // 1
    {ptString, 1, kReadWrite, 0, 0, 0, 1010400, 25, u"Параметры последовательного порта (режим счётчика)"},        // 2
    {ptString, 0, kReadWrite, 0, 1, 0, kNoMaxVersion, 30, u"Сервер сбора №1: хост"},                               // 3
    {ptDWord, 0, kReadWrite, 0, 1, 0, kNoMaxVersion, 40, u"Сервер сбора №1: порт"},                                // 4
    {ptString, 6, kReadWrite, 0, 0, 0, kNoMaxVersion, 20, u"Сервера точного времени"},                             // 5
    {ptInt64, 7, kReadWrite, 0, 0, 0, 3000300, 0, u"Периодичность внутреннего обслуживания"},                      // 6
    {ptInt64, 6, kReadWrite, 0, 0, 0, kNoMaxVersion, 50, u"Допустимая рассинхронизация времени"},                  // 7
    {ptInt64, 6, kReadWrite, 0, 0, 0, kNoMaxVersion, 30, u"Часовой пояс"},                                         // 8
    {ptBoolean, 6, kReadWrite, 0, 0, 0, kNoMaxVersion, 40, u"Разрешение синхронизации времени"},                   // 9
    {ptDWord, 3, kReadWrite, 0, 0, 0, kNoMaxVersion, 10, u"Адрес данного устройства"},                             // 10
    {ptString, 1, kReadWrite, 0, 0, 0, 1010400, 15, u"Строка идентификации"},                                      // 11
    {ptInt64, 0, kReadWrite, 0, 0, 0, kNoMaxVersion, 65, u"Таймаут отсутствия входных данных в канале GPRS"},      // 12
    {ptInt64, 0, kReadWrite, 0, 0, 0, kNoMaxVersion, 66, u"Таймаут отсутствия выходных данных в канале GPRS"},     // 13
    {ptInt64, 3, kReadWrite, 0, 0, 0, kNoMaxVersion, 40, u"Таймаут ожидания квитанции"},                           // 14
    {ptDWord, 3, kReadWrite, 0, 0, 0, kNoMaxVersion, 60, u"Количество попыток повторной отправки пакета"},         // 15
    {ptBoolean, 3, kReadWrite, 0, 1, 1010200, 1010200, 0, u"Оптимизированная отправка данных"},                    // 16
    {ptDWord, 3, kReadWrite, 0, 0, 0, kNoMaxVersion, 50, u"Максимальный размер пакета, байт"},                     // 17
    {ptDWord, 12, kReadOnly, 0, 0, 0, kNoMaxVersion, 10, u"Размер входного буфера GPRS-соединения, байт"},         // 18
    {ptDWord, 12, kReadOnly, 0, 0, 0, kNoMaxVersion, 20, u"Размер выходного буфера GPRS-соединения, байт"},        // 19
    {ptString, 1, kReadWrite, 0, 0, 0, 1010400, 35, u"Параметры последовательного порта (режим «Orbeline»)"},      // 20
    {ptInt64, 7, kReadWrite, 0, 0, 0, kNoMaxVersion, 20, u"Таймаут срабатывания программного охранного таймера"},  // 21
    {ptInt64, 4, kReadWrite, 0, 0, 0, kNoMaxVersion, 10, u"Таймаут ожидания первого байта"},                       // 22
    {ptInt64, 4, kReadWrite, 0, 0, 0, kNoMaxVersion, 20, u"Таймаут ожидания следующего байта"},                    // 23
    {ptInt64, 0, kReadWrite, 0, 0, 0, kNoMaxVersion, 50, u"Принудительная пауза между GPRS-сессиями"},             // 24
    {ptBoolean, 0, kReadWrite, 1, 0, 0, kNoMaxVersion, 110, u"Разрешение CSD-соединений"},                         // 25
    {ptInt64, 0, kReadWrite, 0, 0, 0, kNoMaxVersion, 120, u"Принудительная пауза между CSD-сессиями"},             // 26
    kNoParam,                                                                                                      // 27
    kNoParam,                                                                                                      // 28
    kNoParam,                                                                                                      // 29
    kNoParam,                                                                                                      // 30
    {ptString, 255, pfWritable, 0, 0, 0, kNoMaxVersion, 0, u"Пароль"},                                             // 31
    {ptString, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 10, u"Изготовитель GSM-модуля"},                             // 32
    {ptString, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 20, u"Модель GSM-модуля"},                                   // 33
    {ptString, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 30, u"Версия Firmware"},                                     // 34
    {ptString, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 40, u"Версия Userware"},                                     // 35
    {ptDateTime, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 50, u"Дата выпуска Userware"},                             // 36
    {ptString, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 60, u"IMEI"},                                                // 37
    {ptString, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 70, u"IMSI"},                                                // 38
    {ptString, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 80, u"SIM ID"},                                              // 39
    {ptString, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 90, u"Оператор сотовой связи"},                              // 40
    {ptByte, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 100, u"Текущее качество сигнала"},                             // 41
    {ptInt64, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 110, u"Объём оперативной памяти, байт"},                      // 42
    {ptInt64, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 120, u"Объём свободной оперативной памяти, байт"},            // 43
    {ptInt64, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 130, u"Объём дисковой памяти, байт"},                         // 44
    {ptInt64, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 140, u"Объём свободной дисковой памяти, байт"},               // 45
    {ptString, 12, kReadOnly, 0, 0, 0, kNoMaxVersion, 30, u"Локальное сетевое имя"},                               // 46
    {ptDWord, 12, kReadOnly, 0, 0, 0, kNoMaxVersion, 40, u"Локальный порт"},                                       // 47
    {ptString, 12, kReadOnly, 0, 0, 0, kNoMaxVersion, 50, u"Удалённое сетевое имя"},                               // 48
    {ptDWord, 12, kReadOnly, 0, 0, 0, kNoMaxVersion, 60, u"Удалённый порт"},                                       // 49
    {ptDWord, 16, kReadOnly, 0, 0, 0, 1010200, 190, u"Текущее состояние дискретных вводов"},                       // 50
    {ptDWord, 16, kReadOnly, 0, 0, 0, kNoMaxVersion, 200, u"Результат автоопределения режима портов"},             // 51
    kNoParam,                                                                                                      // 52
    kNoParam,                                                                                                      // 53
    kNoParam,                                                                                                      // 54
    kNoParam,                                                                                                      // 55
    kNoParam,                                                                                                      // 56
    kNoParam,                                                                                                      // 57
    kNoParam,                                                                                                      // 58
    kNoParam,                                                                                                      // 59
    kNoParam,                                                                                                      // 60
    kNoParam,                                                                                                      // 61
    kNoParam,                                                                                                      // 62
    kNoParam,                                                                                                      // 63
    {ptInt64, 16, kReadOnly, 0, 0, 1010200, kNoMaxVersion, 210, u"Принято по GPRS с момента старта, байт"},        // 64
    {ptInt64, 16, kReadOnly, 0, 0, 1010200, kNoMaxVersion, 220, u"Отдано по GPRS с момента старта, байт"},         // 65
    {ptInt64, 16, kReadOnly, 0, 0, 1010200, kNoMaxVersion, 230, u"Принято по CSD с момента старта, байт"},         // 66
    {ptInt64, 16, kReadOnly, 0, 0, 1010200, kNoMaxVersion, 240, u"Отдано по CSD с момента старта, байт"},          // 67
    {ptBoolean, 6, kReadWrite, 0, 0, 1010200, kNoMaxVersion, 60, u"Разрешение сезонного времени"},                 // 68
    {ptBoolean, 6, kReadOnly, 0, 0, 1010200, kNoMaxVersion, 15, u"Текущее время — летнее"},                        // 69
    {ptString, 1, kReadWrite, 0, 0, 2000000, kNoMaxVersion, 20, u"Строка подключения в режиме «Orbeline»"},        // 70
    {ptString, 1, kReadWrite, 0, 0, 2000000, kNoMaxVersion, 30,
     u"Строка подключения в режиме клиента, отличного от «Orbeline»"},  // 71
    {ptDWord, 1, kReadWrite, 0, 0, 2000000, kNoMaxVersion, 40,
     u"Минимальный адрес устройства в системе «Orbeline» для порта"},  // 72
    {ptDWord, 1, kReadWrite, 0, 0, 2000000, kNoMaxVersion, 50,
     u"Максимальный адрес устройства в системе «Orbeline» для порта"},                                    // 73
    {ptDWord, 1, kReadWrite, 0, 1, 2000000, kNoMaxVersion, 10, u"Клиент по умолчанию"},                   // 74
    {ptBoolean, 1, kReadWrite, 0, 0, 2000500, kNoMaxVersion, 60, u"Режим активного клиента «Orbeline»"},  // 75
    {ptBoolean, 1, kReadWrite, 0, 0, 2001300, kNoMaxVersion, 70,
     u"Обмен данными без квитирования в режиме «Orbeline»"},                                                 // 76
    kNoParam,                                                                                                // 77
    kNoParam,                                                                                                // 78
    kNoParam,                                                                                                // 79
    {ptString, 2, kReadWrite, 0, 0, 2000000, kNoMaxVersion, 20, u"Строка подключения в режиме «Orbeline»"},  // 80
    {ptString, 2, kReadWrite, 0, 0, 2000000, kNoMaxVersion, 30,
     u"Строка подключения в режиме клиента, отличного от «Orbeline»"},  // 81
    {ptDWord, 2, kReadWrite, 0, 0, 2000000, kNoMaxVersion, 40,
     u"Минимальный адрес устройства в системе «Orbeline» для порта"},  // 82
    {ptDWord, 2, kReadWrite, 0, 0, 2000000, kNoMaxVersion, 50,
     u"Максимальный адрес устройства в системе «Orbeline» для порта"},                                    // 83
    {ptDWord, 2, kReadWrite, 0, 1, 2000000, kNoMaxVersion, 10, u"Клиент по умолчанию"},                   // 84
    {ptBoolean, 2, kReadWrite, 0, 0, 2000500, kNoMaxVersion, 60, u"Режим активного клиента «Orbeline»"},  // 85
    {ptBoolean, 2, kReadWrite, 0, 0, 2001300, kNoMaxVersion, 70,
     u"Обмен данными без квитирования в режиме «Orbeline»"},                                                 // 86
    kNoParam,                                                                                                // 87
    kNoParam,                                                                                                // 88
    kNoParam,                                                                                                // 89
    {ptDWord, 7, kReadWrite, 0, 0, 2000000, 3000300, 0, u"Регистраторы с принудительным сохранением"},       // 90
    {ptInt64, 7, kReadWrite, 0, 0, 2000900, kNoMaxVersion, 10, u"Периодичность реинициализации"},            // 91
    {ptString, 8, kReadWrite, 0, 0, 3000000, kNoMaxVersion, 10, u"События-тревоги"},                         // 92
    {ptBoolean, 8, kReadWrite, 0, 0, 3000000, kNoMaxVersion, 20, u"Оповещение о тревогах по SMS"},           // 93
    {ptString, 8, kReadWrite, 0, 0, 3000000, kNoMaxVersion, 30, u"Номера телефонов для оповещения по SMS"},  // 94
    {ptDWord, 8, kReadWrite, 0, 0, 3000000, kNoMaxVersion, 40,
     u"Адрес получателя в системе «Orbeline»: GPRS и CSD"},  // 95
    {ptDWord, 8, kReadWrite, 0, 0, 3000000, kNoMaxVersion, 70,
     u"Адрес получателя в системе «Orbeline»: COM1 и COM2"},                                               // 96
    {ptDWord, 8, kReadWrite, 0, 0, 3000000, kNoMaxVersion, 50, u"Код оператора: GPRS и CSD"},              // 97
    {ptDWord, 8, kReadWrite, 0, 0, 3000000, kNoMaxVersion, 60, u"Пароль: GPRS и CSD"},                     // 98
    {ptString, 16, kReadOnly, 0, 0, 2001400, kNoMaxVersion, 55, u"Версия аппаратного охранного таймера"},  // 99
    {ptDWord, 8, kReadWrite, 0, 0, 3000000, kNoMaxVersion, 80, u"Код оператора: COM1 и COM2"},             // 100
    {ptDWord, 8, kReadWrite, 0, 0, 3000000, kNoMaxVersion, 90, u"Пароль: COM1 и COM2"},                    // 101
    {ptDWord, 6, kReadWrite, 0, 0, 3000000, kNoMaxVersion, 80, u"Пароль ЗЕВ"},                             // 102
    {ptInt64, 6, kReadWrite, 0, 0, 3000000, kNoMaxVersion, 70, u"Период синхронизации с ИТВ"},             // 103
    {ptDateTime, 6, kReadOnly, 0, 0, 3000000, kNoMaxVersion, 90,
     u"Дата и время на ИТВ в момент предыдущего обмена с ИТВ"},  // 104
    {ptDateTime, 6, kReadOnly, 0, 0, 3000000, kNoMaxVersion, 100,
     u"Дата и время на ТС65 в момент предыдущего обмена с ИТВ"},                                                  // 105
    {ptDWord, 0, kReadWrite, 0, 0, 3000200, kNoMaxVersion, 60, u"Количество попыток установки GPRS-соединения"},  // 106
    {ptInt64, 5, kReadWrite, 0, 0, 3000200, kNoMaxVersion, 10, u"Таймаут ожидания первого байта"},                // 107
    {ptInt64, 5, kReadWrite, 0, 0, 3000200, kNoMaxVersion, 20, u"Таймаут ожидания следующего байта"},             // 108
    {ptDWord, 5, kReadWrite, 0, 0, 3000200, kNoMaxVersion, 30, u"Максимальный размер пакета"},                    // 109
    {ptDWord, 16, kReadOnly, 0, 0, 3000300, kNoMaxVersion, 85, u"Номер активной SIM-карты"},                      // 110
    {ptBoolean, 7, kReadWrite, 0, 0, 3000300, kNoMaxVersion, 40, u"Разрешение автоматической смены SIM-карты"},   // 111
    {ptBoolean, 0, kReadWrite, 0, 1, 3000300, kNoMaxVersion, 70, u"Разрешение расписания GPRS-сеансов"},          // 112
    {ptDWord, 0, kReadWrite, 0, 1, 3000300, kNoMaxVersion, 80,
     u"День месяца для GPRS-сеансов по расписанию (0 — ежедневно)"},                                            // 113
    {ptTimeOfDay, 0, kReadWrite, 0, 1, 3000300, kNoMaxVersion, 90, u"Время начала GPRS-сеанса по расписанию"},  // 114
    {ptTimeOfDay, 0, kReadWrite, 0, 1, 3000300, kNoMaxVersion, 100,
     u"Время окончания GPRS-сеанса по расписанию"},                                              // 115
    {ptBoolean, 7, kReadWrite, 0, 0, 3000300, kNoMaxVersion, 30, u"Разрешение записи на диск"},  // 116
    {ptString, 0, kReadWrite, 0, 1, 3010000, kNoMaxVersion, 20,
     u"Параметры GPRS-соединения резервной SIM-карты"},  // 117
    {ptInt64, 0, kReadWrite, 1, 0, 3010000, kNoMaxVersion, 130,
     u"Таймаут отсутствия входных данных в канале CSD"},                                              // 118
    kNoParam,                                                                                         // 119
    {ptDWord, 16, kReadOnly, 0, 0, 3020000, kNoMaxVersion, 300, u"Количество жёстких перезапусков"},  // 120
    {ptDWord, 16, kReadOnly, 0, 0, 3020000, kNoMaxVersion, 310,
     u"Количество жёстких перезапусков с момента старта"},  // 121
    {ptDWord, 16, kReadOnly, 0, 0, 3020000, kNoMaxVersion, 320,
     u"Общее количество перезапусков с момента старта"},                                                        // 122
    {ptByte, 9, kReadWrite, 0, 0, 3040100, kNoMaxVersion, 0, u"Тип автоматического управления по расписанию"},  // 123
    {ptBoolean, 9, kReadWrite, 0, 0, 3040100, kNoMaxVersion, 10,
     u"Запрет на использование ТС в работе по расписанию"},                                           // 124
    {ptByte, 9, kReadWrite, 0, 0, 3040100, kNoMaxVersion, 20, u"Тип комплектации шкафа автоматики"},  // 125
    kNoParam,                                                                                         // 126
    kNoParam,                                                                                         // 127
    kNoParam,                                                                                         // 128
    kNoParam,                                                                                         // 129
    {ptDWord, 7, kReadWrite, 1, 1, 3040200, kNoMaxVersion, 50,
     u"Размер регистратора «Включение, выключение, перезапуск»"},  // 130
    {ptDWord, 7, kReadWrite, 1, 1, 3040200, kNoMaxVersion, 60,
     u"Размер регистратора «Установка и коррекция времени»"},                                                    // 131
    {ptDWord, 7, kReadWrite, 1, 1, 3040200, kNoMaxVersion, 70, u"Размер регистратора «Связь и обмен данными»"},  // 132
    {ptDWord, 7, kReadWrite, 1, 1, 3040200, kNoMaxVersion, 80, u"Размер регистратора «Конфигурирование»"},       // 133
    {ptDWord, 7, kReadWrite, 1, 1, 3040200, kNoMaxVersion, 90,
     u"Размер регистратора «Телесигнализация и телеуправление»"},                                               // 134
    {ptDWord, 7, kReadWrite, 1, 1, 3040200, kNoMaxVersion, 100, u"Размер регистратора «Служебные события»"},    // 135
    kNoParam,                                                                                                   // 136
    kNoParam,                                                                                                   // 137
    kNoParam,                                                                                                   // 138
    kNoParam,                                                                                                   // 139
    {ptBoolean, 7, kReadWrite, 1, 0, 3040100, kNoMaxVersion, 110, u"Запрет сохранения состояния ТУ в EEPROM"},  // 140
    {ptString, 10, kReadWrite, 0, 0, 3070000, kNoMaxVersion, 10, u"Адрес сервера сбора"},                       // 141
    {ptDWord, 10, kReadWrite, 0, 0, 3070000, kNoMaxVersion, 20, u"Порт сервера сбора"},                         // 142
    {ptString, 10, kReadWrite, 0, 0, 3070000, kNoMaxVersion, 30, u"Локальный адрес"},                           // 143
    {ptDWord, 10, kReadWrite, 0, 0, 3070000, kNoMaxVersion, 40, u"Локальный порт"},                             // 144
    {ptDWord, 10, kReadWrite, 0, 0, 3070000, kNoMaxVersion, 50, u"Длина префикса сетевого адреса"},             // 145
    {ptString, 10, kReadWrite, 0, 0, 3070000, kNoMaxVersion, 60, u"Адрес сетевого шлюза"},                      // 146
    {ptString, 10, kReadWrite, 0, 0, 3070000, 3079900, 70, u"Адрес DNS-сервера"},                               // 147
    {ptInt64, 10, kReadWrite, 0, 0, 3070000, kNoMaxVersion, 80, u"Таймаут отсутствия входных данных"},          // 148
    {ptInt64, 10, kReadWrite, 0, 0, 3070000, kNoMaxVersion, 90,
     u"Принудительная пауза между попытками соединения"},                                                // 149
    {ptString, 16, kReadOnly, 0, 0, 3040200, kNoMaxVersion, 5, u"Модель контроллера"},                   // 150
    kNoParam,                                                                                            // 151
    kNoParam,                                                                                            // 152
    {ptBoolean, 0, kReadWrite, 0, 1, 3090100, kNoMaxVersion, 41, u"Серверное подключение на порт №1"},   // 153
    {ptBoolean, 0, kReadWrite, 0, 1, 3090100, kNoMaxVersion, 44, u"Серверное подключение на порт №2"},   // 154
    {ptBoolean, 0, kReadWrite, 0, 1, 3090100, kNoMaxVersion, 47, u"Серверное подключение на порт №3"},   // 155
    {ptString, 0, kReadWrite, 0, 1, 3080000, kNoMaxVersion, 42, u"Сервер сбора №2: хост"},               // 156
    {ptDWord, 0, kReadWrite, 0, 1, 3080000, kNoMaxVersion, 43, u"Сервер сбора №2: порт"},                // 157
    {ptString, 0, kReadWrite, 0, 1, 3080000, kNoMaxVersion, 45, u"Сервер сбора №3: хост"},               // 158
    {ptDWord, 0, kReadWrite, 0, 1, 3080000, kNoMaxVersion, 46, u"Сервер сбора №3: порт"},                // 159
    {ptInt64, 6, kReadWrite, 0, 1, 3080001, kNoMaxVersion, 83, u"Периодичность синхронизации времени"},  // 160
    {ptInt64, 6, kReadWrite, 0, 1, 3080001, kNoMaxVersion, 85,
     u"Периодичность синхронизации времени для ежемесячного расписания"},                                         // 161
    {ptDWord, 13, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 10, u"Размер входного буфера GPRS-соединения, байт"},  // 162
    {ptDWord, 13, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 20,
     u"Размер выходного буфера GPRS-соединения, байт"},                                                           // 163
    {ptString, 13, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 30, u"Локальное сетевое имя"},                        // 164
    {ptDWord, 13, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 40, u"Локальный порт"},                                // 165
    {ptString, 13, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 50, u"Удалённое сетевое имя"},                        // 166
    {ptDWord, 13, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 60, u"Удалённый порт"},                                // 167
    {ptDWord, 14, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 10, u"Размер входного буфера GPRS-соединения, байт"},  // 168
    {ptDWord, 14, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 20,
     u"Размер выходного буфера GPRS-соединения, байт"},                                                           // 169
    {ptString, 14, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 30, u"Локальное сетевое имя"},                        // 170
    {ptDWord, 14, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 40, u"Локальный порт"},                                // 171
    {ptString, 14, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 50, u"Удалённое сетевое имя"},                        // 172
    {ptDWord, 14, kReadOnly, 0, 0, 3080004, kNoMaxVersion, 60, u"Удалённый порт"},                                // 173
    {ptBoolean, 11, kReadWrite, 0, 0, 3090100, kNoMaxVersion, 10, u"Разрешение работы через прозрачный канал"},   // 174
    {ptBoolean, 11, kReadWrite, 0, 0, 3090100, kNoMaxVersion, 20, u"Разрешение склейки пакетов"},                 // 175
    {ptInt64, 11, kReadWrite, 0, 0, 3090100, kNoMaxVersion, 30, u"Таймаут склейки пакетов"},                      // 176
    {ptInt64, 11, kReadWrite, 0, 0, 3090100, kNoMaxVersion, 40, u"Таймаут блокировки канала"},                    // 177
    {ptBoolean, 4, kReadWrite, 0, 0, 3090100, kNoMaxVersion, 30, u"Разрешение подавления эха"},                   // 178
    {ptBoolean, 9, kReadWrite, 0, 0, 3090300, kNoMaxVersion, 30, u"Разрешение управлять яркостью"},               // 179
    {ptString, 9, kReadWrite, 0, 0, 3090300, kNoMaxVersion, 40, u"Яркость освещения по типам дней"},              // 180
    {ptString, 9, kReadWrite, 0, 0, 3090300, kNoMaxVersion, 50, u"Праздничные и особые дни"},                     // 181
    {ptBoolean, 15, kReadWrite, 1, 0, 3090302, kNoMaxVersion, 10, u"Разрешение работы в тестовом режиме"},        // 182
    {ptInt64, 15, kReadWrite, 1, 0, 3090302, kNoMaxVersion, 20, u"Период тестовых запросов на СОМ портах"},       // 183
    {ptInt64, 15, kReadWrite, 1, 0, 3090302, kNoMaxVersion, 30, u"Период отправки результатов теста на сервер"},  // 184
    {ptString, 15, kReadWrite, 1, 0, 3090302, kNoMaxVersion, 40, u"Сервер тестирования: хост"},                   // 185
    {ptDWord, 15, kReadWrite, 1, 0, 3090302, kNoMaxVersion, 50, u"Сервер тестирования: порт"},                    // 186
    {ptDWord, 15, kReadWrite, 1, 0, 3090302, kNoMaxVersion, 60, u"Серийный номер контроллера"},                   // 187
    {ptDWord, 15, kReadWrite, 1, 0, 3090303, kNoMaxVersion, 70, u"Позиция контроллера на стенде"},                // 188
    {ptDWord, 0, kReadWrite, 1, 0, 3100117, kNoMaxVersion, 140, u"Значение таймаута для алгоритма Нейгла, с"},    // 189
    {ptDWord, 0, kReadWrite, 1, 0, 3100117, kNoMaxVersion, 150, u"Размер системного буфера чтения GPRS, байт"},   // 190
    {ptDWord, 0, kReadWrite, 1, 0, 3100117, kNoMaxVersion, 160, u"Размер системного буфера записи GPRS, байт"},   // 191
}};
