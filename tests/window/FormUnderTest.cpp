/*
 * Creates the form a driver asks for and lists its controls under the names the behaviour table
 * uses. The map and PaintBox hold plain pointers into the form, which alone is owned, so they are
 * good only as long as Form lives.
 */
#include "TestForm.h"
#include "Unit24.h"
#include "WindowDriver.h"

TFormUnderTest MakeFormUnderTest(TFormKind kind)
{
    if (kind == TFormKind::Main) {
        auto main = std::make_unique<TForm24>();
        TFormUnderTest form{{}, {{"Button1", main->Button1}, {"PaintBox1", main->PaintBox1}, {"Label1", main->Label1},
                                 {"Edit1", main->Edit1},     {"Label2", main->Label2},       {"Edit2", main->Edit2},
                                 {"Label3", main->Label3},   {"Edit3", main->Edit3},         {"Edit4", main->Edit4},
                                 {"Label4", main->Label4},   {"Label5", main->Label5}},
                            main->PaintBox1};
        // Comes after the controls are read, because the move leaves the local pointer null; the
        // form itself stays where it is, so the pointers remain valid.
        form.Form = std::move(main);
        return form;
    }
    auto test = std::make_unique<TTestForm>();
    TFormUnderTest form{{}, {{"Button1", test->Button1}, {"Button2", test->Button2}, {"Button3", test->Button3},
                             {"Edit1", test->Edit1},     {"Edit2", test->Edit2},     {"Label1", test->Label1},
                             {"PaintBox1", test->PaintBox1}},
                        test->PaintBox1};
    form.Form = std::move(test);
    return form;
}
