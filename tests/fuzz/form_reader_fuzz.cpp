// Feeds arbitrary text to the form description reader as the layout of a form
// that publishes the main window's members and handlers. Every input must
// either load or raise Exception "form description line N: ..."; anything else
// (another exception, a crash, a leak, undefined behaviour) stops the fuzzer.
#include <QApplication>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/forms.h"

namespace {

// Every published member is null until a layout fills it, and the handlers do nothing, since only
// the finding of their names matters here.
class FuzzForm : public TForm {
public:
    explicit FuzzForm(TComponent* owner) : TForm(owner) {}

    FormPublication Published()
    {
        FormPublication published;
        // The built name is a temporary that dies with its statement, so its pointer must not be
        // used later.
        for (int i = 0; i < 4; ++i) published.Field(("GroupBox" + std::to_string(i + 1)).c_str(), boxes[i]);
        for (int i = 0; i < 8; ++i) {
            published.Field(("temp" + std::to_string(i)).c_str(), sliders[i]);
            published.Field(("ledOff" + std::to_string(i)).c_str(), lamps[i]);
            // The lit lamps take the upper half of the array: ledOff3 is lamps[3] and led3 is
            // lamps[11].
            published.Field(("led" + std::to_string(i)).c_str(), lamps[8 + i]);
            published.Method(("temp" + std::to_string(i) + "Change").c_str(), [](TObject*) {});
        }
        published.Field("TrackBar1", sliders[8]).Field("CheckBox1", box).Field("step_knapp", button);
        published.Field("Timer1", timer);
        for (int i = 0; i < 3; ++i) published.Field(("Label" + std::to_string(i + 1)).c_str(), labels[i]);
        for (const char* handler : {"TrackBar1Change", "CheckBox1Click", "step_knappClick", "Timer1Timer"})
            published.Method(handler, [](TObject*) {});
        return published;
    }

    std::array<TGroupBox*, 4> boxes{};
    std::array<TTrackBar*, 9> sliders{};
    std::array<TImage*, 16> lamps{};
    std::array<TLabel*, 3> labels{};
    TCheckBox* box = nullptr;
    TButton* button = nullptr;
    TTimer* timer = nullptr;
};

bool names_its_line(const std::string& message)
{
    const std::string prefix = "form description line ";
    if (message.compare(0, prefix.size(), prefix) != 0) return false;
    std::size_t at = prefix.size();
    const std::size_t digits = at;
    while (at < message.size() && std::isdigit(static_cast<unsigned char>(message[at]))) ++at;
    return at > digits && message.compare(at, 2, ": ") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt picks its platform when QApplication is constructed, so this must come first; no display
    // is then needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static, so both objects outlive this call and serve every input.
    static QApplication qt(*argc, *argv);
    static TApplication application;
    Application = &application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A new form for each input, so no members or components carry over from the last one.
    auto* form = new FuzzForm(Application);
    try {
        form->LoadLayoutText(text, "TForm1", form->Published());
    } catch (const Exception& error) {
        if (!names_its_line(error.Message().str())) {
            fprintf(stderr, "an error that names no line: %s\n", error.Message().str().c_str());
            std::abort();
        }
    }
    // Reached after a refused layout too, so destroying a half-loaded form is tested as well.
    delete form;
    return 0;
}
