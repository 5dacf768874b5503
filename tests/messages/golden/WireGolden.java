// Writes the wire forms of a fixed set of texts, numbers and times with the
// JDK's own DataOutputStream, so that the program's encoder is checked
// against an encoder it shares no code with. The lists must stay in step
// with the tables in WireEncodingTest.cpp.
//
//   javac -encoding UTF-8 -d /tmp WireGolden.java && java -cp /tmp WireGolden .
import java.io.DataOutputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.time.LocalDateTime;
import java.time.LocalTime;
import java.time.ZoneOffset;

public class WireGolden {
    static final String[] TEXTS = {
        "",
        "A",
        "Ошибка",
        "Дата и время",
        "COM1: Конфигуратор; COM2: Orbeline",
        "\u20AC \u07FF \u0800 \uFFFD",
        "\uD83D\uDE00",
        "Ж".repeat(300),
    };
    static final short[] WORDS = {0, 1, 0x1234, (short) 0xFFFF, (short) 0x8000};
    static final int[] DWORDS = {0, 1, 0x12345678, 0xFFFFFFFF, 0x80000000, 2147483647};
    static final long[] INT64S = {0L, -1L, 0x0123456789ABCDEFL, Long.MIN_VALUE, Long.MAX_VALUE, 1734400000000L};
    // Local date-times without a zone: the wire counts them as if they were UTC.
    static final String[] DATE_TIMES = {
        "1970-01-01T00:00:00", "1970-01-01T12:00:00", "1969-12-31T00:00:00",
        "2026-12-17T10:30:15.250", "2000-02-29T23:59:59.999", "1899-12-30T00:00:00",
    };
    static final String[] TIMES = {"00:00:01", "10:30:15.250", "23:59:59.999", "00:00:00"};

    public static void main(String[] args) throws IOException {
        String dir = args.length > 0 ? args[0] : ".";
        try (DataOutputStream out = new DataOutputStream(new FileOutputStream(dir + "/strings.bin"))) {
            for (String text : TEXTS) out.writeUTF(text);
        }
        try (DataOutputStream out = new DataOutputStream(new FileOutputStream(dir + "/numbers.bin"))) {
            for (short v : WORDS) out.writeShort(v);
            for (int v : DWORDS) out.writeInt(v);
            for (long v : INT64S) out.writeLong(v);
        }
        try (DataOutputStream out = new DataOutputStream(new FileOutputStream(dir + "/times.bin"))) {
            for (String text : DATE_TIMES)
                out.writeLong(LocalDateTime.parse(text).toInstant(ZoneOffset.UTC).toEpochMilli());
            for (String text : TIMES)
                out.writeLong(LocalTime.parse(text).toNanoOfDay() / 1_000_000L);
        }
    }
}
