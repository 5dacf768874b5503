// The parameter window's decoder of a read answer: id bytes followed by
// values whose widths come from the dictionary.
#include "../tests/params/FakeController.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TFakeController link;
    static TScriptedUi ui;
    static TParamsWindowLogic logic = [] {
        TParamsWindowLogic window(link, TSelectedState{}, true, 3100100, ui, ui);
        window.BuildInspector();
        return window;
    }();
    TC65Response response = TC65Response::FromAnswer(std::vector<uint8_t>(data, data + size));
    logic.DecodeParamValues(&response);
    // what the decoded rows give back must not fail either
    for (const auto& row : logic.Rows())
        (void)row->GetValue();
    return 0;
}
