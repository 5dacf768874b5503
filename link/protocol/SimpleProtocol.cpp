/*
 * Runs one request-and-answer exchange with a controller as a state machine. Exchange splits the
 * payload into framed packets and RunWaitLoop sends them while it serves events; the receiver
 * callback ReceivePacket assembles incoming bytes into frames and moves the state on receipts and
 * answer frames. The states go from psSendNext through psWaitReceipt (when receipts are
 * configured) to psWaitAnswer, and end in psAnswerComplete or psStopped. answer_ points to the
 * caller's answer only while Exchange runs: Data[0] is a placeholder byte, and Result holds the
 * number of answer bytes after it, 0 for no or a failed answer, and -1 for a refusal or an error
 * shown in a box. The link's busy flag keeps events served during the wait from starting a nested
 * exchange.
 */
#include "SimpleProtocol.h"

#include "FrameCodec.h"
#include "FrameFields.h"
#include "LineBytes.h"
#include "ProtocolTrace.h"

#include <algorithm>
#include <exception>

// Enabled from warning level by default, so the qCDebug traces in this file are silent until the
// category is switched on.
Q_LOGGING_CATEGORY(lcDeskProtocol, "desk.protocol", QtWarningMsg)

namespace {

// Stored positions of an answer frame: route 1-2, request number 3, packet
// code 4, packed data from 5, check in the last two.
constexpr int kMinAnswerFrame = 8;
// Stored frame bytes start at index 1, so the route is at 1–2, the request number at 3, the packet
// code at 4 and the packed data from 5. An 8-byte frame thus carries 2 packed data bytes before
// its two check bytes.
constexpr int kAnswerDataStart = 5;

uint8_t NextPacketNo(uint8_t packetNo) { return static_cast<uint8_t>(framing::NextPacketNo(packetNo)); }

// For example, CeilDiv(25, 10) is 3 and CeilDiv(0, 10) is 0.
int CeilDiv(int value, int divisor) { return (value + divisor - 1) / divisor; }

QString Hex2(uint8_t value) { return BytesToHexText(&value, 1, QChar(0)); }

// A stored frame (positions 1..length) as hex, for the trace.
QString FrameText(const std::array<uint8_t, framing::kMaxFrameContent + 1>& frame, int length) {
    return BytesToHexText(frame.data() + 1, length, QLatin1Char(' '));
}

// Only these kinds carry line bytes from the controller; ReceivePacket drops every other kind.
bool IsReceivedKind(uint8_t kind) { return kind == lpkReceived2 || kind == lpkReceived || kind == lpkReceipt; }

struct TErrorAnswer {
    uint8_t code;
    const char* text;
    bool boxed;  // shown in an error box (and not retried) when error boxes are on
};

// One-byte answers of the controller's link layer.
constexpr TErrorAnswer kErrorAnswers[] = {
    {framing::kNoMemoryError, "Нехватает памяти для выполнения запроса", true},
    {framing::kChecksumError, "Ошибка контрольной суммы запроса", false},
    {framing::kPacketNumberError, "Неверный номер пакета", true},
    {framing::kBusyError, "Контроллер занят другим абонентом.", false},
};

}  // namespace

// Only references are kept, so the link and the environment must outlive this object.
TSimpleProtocolObject::TSimpleProtocolObject(IControllerLink& link, ILinkEnvironment& environment)
    : link_(link), env_(environment) {}

// A value outside kMinPacketData..kMaxPacketData is rejected and the previous size is kept.
bool TSimpleProtocolObject::SetMaxPacketData(int value) {
    if (value < kMinPacketData || value > kMaxPacketData)
        return false;
    maxPacketData_ = value;
    return true;
}

// ---------------------------------------------------------------- exchange

void TSimpleProtocolObject::Exchange(const TStancDescription& station, const TSimpleOrbelineQuery& query,
                                     TDataReceiv& answer) {
    timeoutText_.clear();
    // The busy check comes before answer is touched, so a refused nested call leaves the caller's
    // answer as it was.
    if (link_.GetBusy()) {
        // A window message served during a running exchange asked for another one.
        qCDebug(lcDeskProtocol).noquote() << "request refused: another exchange is running";
        return;
    }
    answer.Result = 0;
    // Answer bytes are appended after this single placeholder byte, which is why Result is always
    // the data size minus one.
    answer.Data.assign(1, 0);
    if (const QString reason = RefusalReason(station, query); !reason.isEmpty()) {
        // mid(2) drops the ": " that RefusalReason puts in front for the log line.
        qCDebug(lcDeskProtocol).noquote() << "request refused:" << reason.mid(2);
        Log(reason);
        answer.Result = -1;
        return;
    }
    station_ = station;
    answer_ = &answer;
    answerExpected_ = query.AnswerExpected;
    state_ = psSendNext;
    link_.SetBusy(true);
    // The receiver accepts an answer only on this route, built by ReverseAddressDigits from the
    // station address, together with the request number set below.
    answerRoute_ = ReverseAddressDigits(station.Address);
    AdvanceRequestNo();
    BuildPackets(query.Data);
    // Counted after BuildPackets, for the progress bar. It is at least 1, because empty requests
    // were refused above.
    totalPackets_ = CountTotalPackets(query);

    RunWaitLoop();

    // Cleanup runs however the loop ended. The receiver is removed last, so bytes arriving
    // afterwards no longer reach this object while answer_ is null.
    packets_.clear();
    state_ = psIdle;
    answer_ = nullptr;
    link_.SetBusy(false);
    link_.SetReceiver({});
}

// Requests that cannot go on the line as a valid frame.
QString TSimpleProtocolObject::RefusalReason(const TStancDescription& station,
                                             const TSimpleOrbelineQuery& query) const {
    if (query.Data.empty())
        return QStringLiteral(": Пустой запрос не передаётся");
    // Both refusals return text that starts with ": ", which Exchange uses both for the trace and
    // the log.
    if (station.NetId > framing::kMaxNetId)
        return QStringLiteral(": Сетевой номер станции %1 больше %2, запрос не передаётся")
            .arg(station.NetId)
            .arg(framing::kMaxNetId);
    return {};
}

// Every exchange, retries included, carries a new number.
void TSimpleProtocolObject::AdvanceRequestNo() { requestNo_ = framing::NextRequestNo(requestNo_); }

// Packet numbers start at 1 and advance through framing::NextPacketNo. Only the chunk that reaches
// the end of the data is marked last. For example, 25 bytes with a maximum of 10 give chunks of
// 10, 10 and 5, and the third is last.
void TSimpleProtocolObject::BuildPackets(const TDinamicByteArray& data) {
    packets_.clear();
    packetNo_ = 1;
    const int size = static_cast<int>(data.size());
    for (int offset = 0; offset < size; offset += maxPacketData_) {
        const int count = std::min(maxPacketData_, size - offset);
        packets_.push_back(MakeRequestPacket(data.data() + offset, count, offset + count == size));
        packetNo_ = NextPacketNo(packetNo_);
    }
}

// STX, route high and low, request number, packet code, NetId byte, packed
// data, check low and high, ETX. The check covers request number to data.
TLinkPacket TSimpleProtocolObject::MakeRequestPacket(const uint8_t* data, int count, bool last) const {
    TLinkPacket packet;
    packet.Kind = lpkRequest;
    packet.Route = station_.Address;
    packet.RequestNo = requestNo_;
    packet.PacketNo = packetNo_;
    packet.Last = last ? 1 : 0;
    auto& frame = packet.Bytes;
    frame[0] = line::kStx;
    frame[1] = static_cast<uint8_t>(station_.Address >> 8);
    frame[2] = static_cast<uint8_t>(station_.Address);
    frame[3] = requestNo_;
    frame[4] = framing::PacketCode(packetNo_, last);
    frame[5] = framing::NetIdByte(station_.NetId);
    std::copy(data, data + count, frame.begin() + 6);
    // PackSevenBit rewrites the data in place and updates packed to the new length. The check
    // covers packed + 3 bytes from frame[3]: the request number, the packet code, the NetId byte
    // and the data. Stations of kSumCheckedStationType get FrameSum and all others FrameCrc; the
    // low check byte goes first.
    int packed = count;
    PackSevenBit(frame.data() + 6, packed);
    const uint16_t check = station_.Typ == framing::kSumCheckedStationType ? FrameSum(frame.data() + 3, packed + 3)
                                                                           : FrameCrc(frame.data() + 3, packed + 3);
    frame[6 + packed] = static_cast<uint8_t>(check);
    frame[7 + packed] = static_cast<uint8_t>(check >> 8);
    frame[8 + packed] = line::kEtx;
    // STX, two route bytes, the request number, the code and the NetId make 6 bytes, plus packed
    // data, two check bytes and ETX, so the total is packed + 9.
    packet.Count = packed + 9;
    return packet;
}

// For example, a 25-byte request with a maximum of 10 and an ExpectedSize of 100 counts 3 + 10 =
// 13 packets. A single-packet answer counts as 1.
int TSimpleProtocolObject::CountTotalPackets(const TSimpleOrbelineQuery& query) const {
    const int requestPackets = CeilDiv(static_cast<int>(query.Data.size()), maxPacketData_);
    const int answerPackets = query.SinglePacketAnswer ? 1 : CeilDiv(query.ExpectedSize, maxPacketData_);
    return requestPackets + answerPackets;
}

void TSimpleProtocolObject::RunWaitLoop() {
    try {
        // The abort flag, the progress and the frame state are reset for every exchange, so
        // nothing left from an earlier one leaks in.
        link_.SetAbort(false);
        link_.SetProgress(0);
        link_.SetReceiver([this](const TLinkPacket& packet) { ReceivePacket(packet); });
        inFrame_ = false;
        donePackets_ = 0;
        while (ExchangeRunning()) {
            if (state_ == psSendNext && !packets_.empty() && !SendFirstPacket(true)) {
                SetResult(-1);
                return;
            }
            // The next packet waits for nothing: pending events are served
            // and it goes at once. A line whose far end sends nothing back
            // per packet would otherwise add the whole wait to each one.
            env_.WaitForEvents(state_ == psSendNext ? 0 : 1);
            if (env_.Terminating()) {
                DropPartialAnswer();
                return;
            }
            if (link_.GetAbort()) {
                qCDebug(lcDeskProtocol).noquote() << "exchange aborted in state" << int(state_);
                return;  // an abort leaves Result as it is: the caller reports the abort
            }
            if (WaitDeadlineEnds())
                return;
        }
    } catch (const std::exception& error) {
        Log(QStringLiteral(": Сбой обмена с контроллером: %1").arg(QString::fromUtf8(error.what())));
        DropPartialAnswer();
    } catch (...) {
        Log(QStringLiteral(": Сбой обмена с контроллером"));
        DropPartialAnswer();
    }
}

// True when the wait ran out for good; a receipt wait with sends left
// repeats the packet instead.
bool TSimpleProtocolObject::WaitDeadlineEnds() {
    // Only the two wait states have a deadline. With ReceiptSends 3, the first send sets 3, the
    // first timeout leaves 2 and resends, the second leaves 1 and resends, and the third reaches 0
    // and gives up: three sends in all.
    if ((state_ != psWaitReceipt && state_ != psWaitAnswer) || !env_.Clock().DeadlinePassed(deadline_))
        return false;
    if (state_ == psWaitReceipt && --receiptSendsLeft_ > 0) {
        if (!SendFirstPacket(false))
            SetResult(0);
        return false;
    }
    SetResult(0);
    qCDebug(lcDeskProtocol).noquote() << "exchange ends:"
                                      << (state_ == psWaitReceipt ? "no receipt" : "no answer packet")
                                      << "in time, request" << Hex2(requestNo_);
    timeoutText_ = (state_ == psWaitReceipt ? QStringLiteral("Вышло время ожидания квитанции (Станция ")
                                            : QStringLiteral("Вышло время ожидания пакета (Станция ")) +
                   station_.Name;
    link_.SetStatusText(timeoutText_);
    return true;
}

// The transport serves events while it sends, so the receipt or the answer
// may arrive before TransmitPacket returns: the wait is entered first.
bool TSimpleProtocolObject::SendFirstPacket(bool isNew) {
    link_.SetStatusText(QStringLiteral("Передача данных"));
    // The settings are read on every send, so a change to the timeouts applies from the next
    // packet on.
    TProtocolSettings settings;
    link_.GetTimeouts(settings);
    const bool receipts = settings.ReceiptSends > 0;
    if (receipts) {
        // Only a new packet resets the count, so repeats of the same packet use up its sends.
        if (isNew)
            receiptSendsLeft_ = settings.ReceiptSends;
        state_ = psWaitReceipt;
        deadline_ = env_.Clock().Deadline(settings.ReceiptTimeout);
    } else if (packets_.size() == 1 && answerExpected_) {
        EnterAnswerWait(settings.DataTimeout);
    }
    const TProtocolState entered = state_;
    TLinkPacket outgoing = packets_.front();  // a receipt handled during the send dequeues the original
    if (!link_.TransmitPacket(outgoing)) {
        qCDebug(lcDeskProtocol).noquote() << "exchange ends: the port did not take packet" << int(outgoing.PacketNo)
                                          << "of request" << Hex2(requestNo_);
        Log(QStringLiteral(": Ошибка передачи данных в порт"));
        state_ = psStopped;
        return false;
    }
    // Without receipts, delivery is assumed once the port takes the packet. Repeats do not count
    // toward progress, because only new packets raise donePackets_.
    if (state_ == entered) {  // else a receipt, an answer or an error came during the send
        if (receipts)
            link_.SetStatusText(QStringLiteral("Ожидание квитанции"));
        else
            PacketDelivered();
    }
    if (isNew) {
        ++donePackets_;
        ReportProgress();
    }
    return true;
}

// The packet in flight arrived (its receipt came, or receipts are not used).
void TSimpleProtocolObject::PacketDelivered() {
    packets_.pop_front();
    // If the answer wait was entered before the send, its deadline stays as it is; otherwise the
    // wait, and its deadline, start now.
    if (!packets_.empty()) {
        state_ = psSendNext;
    } else if (!answerExpected_) {
        state_ = psStopped;
    } else {
        if (state_ != psWaitAnswer)
            EnterAnswerWait(DataTimeout());
        link_.SetStatusText(QStringLiteral("Прием данных"));
    }
}

void TSimpleProtocolObject::EnterAnswerWait(double dataTimeout) {
    state_ = psWaitAnswer;
    deadline_ = env_.Clock().Deadline(dataTimeout);
    // Answer packets are numbered from 1, like the request's packets, and AcceptAnswerFrame
    // matches them in that order.
    packetNo_ = 1;
}

double TSimpleProtocolObject::DataTimeout() {
    TProtocolSettings settings;
    link_.GetTimeouts(settings);
    return settings.DataTimeout;
}

// Part of an answer is no answer: the caller must not take it for one.
void TSimpleProtocolObject::DropPartialAnswer() {
    // Only a positive Result is cleared: a -1 stays, and a completed answer keeps its full length.
    if (state_ != psAnswerComplete && answer_->Result > 0)
        answer_->Result = 0;
}

bool TSimpleProtocolObject::ExchangeRunning() const {
    // psIdle, psStopped and psAnswerComplete end the wait loop.
    return state_ == psSendNext || state_ == psWaitReceipt || state_ == psWaitAnswer;
}

// ---------------------------------------------------------------- receiving

void TSimpleProtocolObject::ReceivePacket(const TLinkPacket& packet) {
    // Counts outside 1..kBytesSize are dropped whole. The frame state lives in members, so one
    // frame may span several blocks.
    if (!IsReceivedKind(packet.Kind) || packet.Count <= 0 || packet.Count > int(TLinkPacket::kBytesSize)) {
        qCDebug(lcDeskProtocol).noquote()
            << "block dropped: kind" << int(packet.Kind) << "with" << packet.Count << "bytes";
        return;
    }
    strayBytes_ = 0;
    for (int i = 0; i < packet.Count; ++i) {
        if (!ProcessByte(packet, packet.Bytes[i])) {
            qCDebug(lcDeskProtocol).noquote() << "rest of the block dropped:" << packet.Count - i - 1 << "bytes";
            return;  // the exchange failed
        }
    }
    if (strayBytes_ > 0)
        qCDebug(lcDeskProtocol).noquote() << strayBytes_ << "bytes outside a frame dropped";
}

bool TSimpleProtocolObject::ProcessByte(const TLinkPacket& packet, uint8_t byte) {
    // STX starts the frame again and throws away any partial one. The receipt byte is acted on
    // even inside a frame and is never stored. ETX outside a frame only counts as a stray byte.
    switch (byte) {
    case line::kStx:
        inFrame_ = true;
        rxCount_ = 0;
        return true;
    case line::kReceipt: ReceiptArrived(); return true;
    case line::kEtx:
        if (inFrame_)
            return FrameComplete(packet);
        rxCount_ = 0;
        ++strayBytes_;
        return true;
    default: StoreFrameByte(byte); return true;
    }
}

void TSimpleProtocolObject::StoreFrameByte(uint8_t byte) {
    if (!inFrame_) {
        ++strayBytes_;
        return;
    }
    if (rxCount_ >= framing::kMaxFrameContent) {
        qCDebug(lcDeskProtocol).noquote() << "frame dropped: longer than" << framing::kMaxFrameContent << "bytes";
        // After an overflow the frame is abandoned, and its remaining bytes up to the next STX
        // count as stray.
        Log(QStringLiteral("Размер пакета больше 255 байт!!!"));
        inFrame_ = false;
        rxCount_ = 0;
        return;
    }
    // The pre-increment stores from index 1, which is where the stored positions start.
    rxFrame_[++rxCount_] = byte;
}

void TSimpleProtocolObject::ReceiptArrived() {
    // A receipt counts only while a packet waits for one; a receipt at any other time changes
    // nothing.
    if (state_ == psWaitReceipt && !packets_.empty())
        PacketDelivered();
    else
        qCDebug(lcDeskProtocol).noquote() << "receipt dropped: none awaited in state" << int(state_);
}

// Returns false when the exchange failed and the rest of the block is to be dropped.
bool TSimpleProtocolObject::FrameComplete(const TLinkPacket& packet) {
    // The receipt may serve events that run this receiver again: work on a copy.
    const TFrameBuffer frame = rxFrame_;
    const int length = rxCount_;
    inFrame_ = false;
    rxCount_ = 0;
    // The receipt for a frame goes out before any check, so frames that are later dropped as
    // stray, repeated, too short or bad are still acknowledged.
    const bool receiptSent = link_.TransmitTicket(&packet);
    if (!ExchangeRunning()) {
        // The answer is complete or the exchange failed: later frames change nothing.
        qCDebug(lcDeskProtocol).noquote() << "frame dropped: no exchange waits for it:" << FrameText(frame, length);
        return true;
    }
    if (!receiptSent) {
        qCDebug(lcDeskProtocol).noquote() << "exchange ends: the receipt could not be sent";
        state_ = psStopped;
        Log(QStringLiteral(": Не удалось отправить квитанцию."));
        SetResult(0);
        return false;
    }
    // A frame whose first length bytes equal the last frame kept is dropped as a repeat.
    // prevFrame_ is a member, so the comparison also reaches back into the previous exchange.
    if (std::equal(frame.begin() + 1, frame.begin() + 1 + length, prevFrame_.begin() + 1)) {
        qCDebug(lcDeskProtocol).noquote() << "frame dropped: a repetition (the controller missed our receipt)";
        return true;
    }
    prevFrame_ = frame;
    // Result becomes 0 but the state stays as it is, so the wait goes on until another frame or
    // the deadline.
    if (length < kMinAnswerFrame) {
        qCDebug(lcDeskProtocol).noquote()
            << "frame of" << length << "bytes is too short for an answer:" << FrameText(frame, length);
        SetResult(0);
        return true;
    }
    if (!CrcMatches(frame, length))
        return false;
    if (AddressedToExchange(frame))
        AcceptAnswerFrame(frame, length);
    else
        qCDebug(lcDeskProtocol).noquote()
            << "frame dropped: route" << FrameText(frame, 2) << "request" << Hex2(frame[3])
            << "is not the awaited route" << Hex2(uint8_t(answerRoute_ >> 8)) + Hex2(uint8_t(answerRoute_)) << "request"
            << Hex2(requestNo_) << "in state" << int(state_);
    return true;
}

bool TSimpleProtocolObject::CrcMatches(const TFrameBuffer& frame, int length) {
    // The check covers positions 3 to length − 2, that is length − 4 bytes, with the low byte at
    // length − 1 and the high byte at length. For example, an 8-byte frame checks positions 3 to
    // 6.
    const uint16_t crc = FrameCrc(frame.data() + 3, length - 4);
    if (uint8_t(crc) == frame[length - 1] && uint8_t(crc >> 8) == frame[length])
        return true;
    qCDebug(lcDeskProtocol).noquote() << "frame dropped: check" << Hex2(frame[length]) + Hex2(frame[length - 1])
                                      << "where" << Hex2(uint8_t(crc >> 8)) + Hex2(uint8_t(crc))
                                      << "was due:" << FrameText(frame, length);
    link_.SetStatusText(QStringLiteral("Ошибка CRC"));
    Log(QStringLiteral(": Ошибка CRC принятого пакета (макет %1, пакет %2)").arg(Hex2(frame[3]), Hex2(frame[4])));
    SetResult(0);
    state_ = psStopped;
    return false;
}

bool TSimpleProtocolObject::AddressedToExchange(const TFrameBuffer& frame) const {
    // The frame must arrive during the answer wait and carry both the expected route and the
    // current request number; frames of older requests fail the request number test.
    return state_ == psWaitAnswer && frame[1] == uint8_t(answerRoute_ >> 8) && frame[2] == uint8_t(answerRoute_) &&
           frame[3] == requestNo_;
}

void TSimpleProtocolObject::AcceptAnswerFrame(const TFrameBuffer& frame, int length) {
    const int code = frame[4];
    // The code for packet n that is not last continues the answer and renews the deadline; the
    // last code for n completes it. Any other code stops the exchange.
    if (code == framing::PacketCode(packetNo_, false)) {
        if (!AppendAnswerData(frame, length))
            return;
        deadline_ = env_.Clock().Deadline(DataTimeout());
        link_.SetStatusText(QStringLiteral("Принят очередной пакет"));
        ++donePackets_;
        packetNo_ = NextPacketNo(packetNo_);
        ReportProgress();
    } else if (code == framing::PacketCode(packetNo_, true)) {
        if (!AppendAnswerData(frame, length))
            return;
        link_.SetProgress(100);
        state_ = psAnswerComplete;
        // An answer that holds a single byte is read as a link-layer error code instead of data.
        if (answer_->Result == 1)
            HandleErrorAnswer(answer_->Data[1]);
    } else {
        qCDebug(lcDeskProtocol).noquote() << "exchange ends: packet code" << Hex2(uint8_t(code)) << "out of order";
        Log(QStringLiteral(": Нарушен порядок пакетов в ответе (макет %1, ожидается пакет %2 или %3, пришёл пакет %4)")
                .arg(Hex2(requestNo_), Hex2(framing::PacketCode(packetNo_, false)),
                     Hex2(framing::PacketCode(packetNo_, true)), Hex2(uint8_t(code))));
        SetResult(0);
        state_ = psStopped;
    }
}

// Appends and unpacks the frame's data; every packet renews the data
// deadline, so the answer's size is capped to keep a babbling peer bounded.
bool TSimpleProtocolObject::AppendAnswerData(const TFrameBuffer& frame, int length) {
    auto& data = answer_->Data;
    const size_t start = data.size();
    // The packed bytes lie between the data start and the check, count = length − 6 of them.
    // UnpackSevenBit expands them in place and sets count to the unpacked length, and the resize
    // then drops whatever the unpacking left past that length.
    data.insert(data.end(), frame.begin() + kAnswerDataStart, frame.begin() + length - 1);
    int count = length - 6;
    UnpackSevenBit(data.data() + start, count);
    data.resize(start + count);
    // The size minus one leaves out the placeholder byte. When the cap is passed, the answer is
    // reset to the bare placeholder with Result -1.
    if (data.size() - 1 > size_t(kMaxAnswerBytes)) {
        qCDebug(lcDeskProtocol).noquote() << "exchange ends: the answer grew past" << kMaxAnswerBytes << "bytes";
        Log(QStringLiteral(": Ответ контроллера больше %1 байт, приём прерван").arg(kMaxAnswerBytes));
        data.assign(1, 0);
        SetResult(-1);
        state_ = psStopped;
        return false;
    }
    SetResult(static_cast<int>(data.size()) - 1);
    return true;
}

// A one-byte answer is an error of the controller's link layer.
void TSimpleProtocolObject::HandleErrorAnswer(uint8_t code) {
    const auto known = std::find_if(std::begin(kErrorAnswers), std::end(kErrorAnswers),
                                    [code](const TErrorAnswer& e) { return e.code == code; });
    const bool isKnown = known != std::end(kErrorAnswers);
    // An unknown code is shown with its hex value and is boxed. Only a boxed error with error
    // dialogs switched on gives -1 and a message box; all other errors give 0.
    const QString text = isKnown ? QString::fromUtf8(known->text) : QStringLiteral("Ошибка в канале $") + Hex2(code);
    const bool boxed = isKnown ? known->boxed : true;
    qCDebug(lcDeskProtocol).noquote() << "the controller's link layer refused the request: code" << Hex2(code);
    Log(QStringLiteral(": ") + text);
    const TSelectedState* selected = link_.GetSelectedState();
    if (boxed && selected && selected->ErrorDialog) {
        SetResult(-1);
        env_.ShowErrorMessage(text);
    } else {
        SetResult(0);
    }
}

// ---------------------------------------------------------------- reports

void TSimpleProtocolObject::Log(const QString& text) { link_.AddLogLine(DateTimeToLogText(env_.Now()) + text); }

// An answer longer than the caller expected would carry the bar past its end.
void TSimpleProtocolObject::ReportProgress() {
    // totalPackets_ is at least 1, so the division is defined. For example, 5 packets done out of
    // 4 counted gives 125, which is clamped to 100.
    link_.SetProgress(std::clamp(donePackets_ * 100 / totalPackets_, 0, 100));
}

// Called only while an exchange runs, when answer_ points to the caller's answer.
void TSimpleProtocolObject::SetResult(int result) { answer_->Result = result; }
