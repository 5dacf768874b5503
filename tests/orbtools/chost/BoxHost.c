/* A C11 host of the message-box exports, as a family program without any
 * window system of its own calls them.
 *
 *     orbtools_box_host --answers    shows a confirm box three times and an
 *                                    error box once, printing each result
 *                                    (a user or xdotool answers them)
 *     orbtools_box_host --no-display expects 0 from every box and the
 *                                    caption and text on standard error
 */
#define _POSIX_C_SOURCE 200809L

#include "OrbCheck.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int ShowAnswered(void) {
    /* Whoever answers the boxes reads each result at once. */
    for (int i = 0; i < 3; ++i)
        if (printf("%d\n", (int)ORXConfirmBox(0, "Сохранить изменения?", 1)) < 0 || fflush(stdout) != 0)
            return 1;
    return printf("%d\n", (int)ORXErrorBox(0, "Запись не удалась")) < 0 || fflush(stdout) != 0;
}

static int ShowWithoutDisplay(void) {
    FILE* captured = tmpfile();
    CHECK(captured != NULL && dup2(fileno(captured), STDERR_FILENO) >= 0, "standard error captured");
    CHECK(ORXConfirmBox(0, "Сохранить изменения?", 1) == 0, "confirm box without a display");
    CHECK(ORXErrorBox(0, "Запись не удалась") == 0, "error box without a display");
    CHECK(ORXMessageBox(0, "Свой заголовок", "Свой текст", 0x40) == 0, "message box without a display");
    TTextBox box;
    BoxInit(&box, 64);
    CHECK(!SelectComp("Компьютер", box.bytes, box.size, NULL), "picker without a display");
    CHECK(fflush(stderr) == 0, "standard error flushed into its capture");
    char text[1024] = "";
    if (captured) {
        rewind(captured);
        text[fread(text, 1, sizeof text - 1, captured)] = '\0';
    }
    static const char* const kExpected[] = {"Подтверждение: Сохранить изменения?\n", "Ошибка: Запись не удалась\n",
                                            "Свой заголовок: Свой текст\n"};
    for (size_t i = 0; i < sizeof kExpected / sizeof kExpected[0]; ++i)
        CHECK(strstr(text, kExpected[i]) != NULL, "standard error lacks \"%s\"", kExpected[i]);
    printf("%-32s %s\n", "boxes without a display", gFailures == 0 ? "ok" : "FAILED");
    return gFailures == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--answers") == 0)
        return ShowAnswered();
    if (argc == 2 && strcmp(argv[1], "--no-display") == 0)
        return ShowWithoutDisplay();
    fprintf(stderr, "usage: %s --answers | --no-display\n", argv[0]);
    return 2;
}
