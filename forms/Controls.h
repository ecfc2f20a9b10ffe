#pragma once

#include <memory>
#include <string>

// The root of the class library's objects: what an event handler is told its sender is.
class TObject {
public:
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

protected:
    TObject() = default;
};

class TForm;

// A control on a form. What the windowing system keeps of it, its native part, is made by the
// windowing system's port (Port.h) when the form creates the control; the form owns its controls.
class TControl : public TObject {
public:
    struct TNative;

    explicit TControl(std::string name);
    ~TControl() override;

    // The name the control is declared with, such as "Edit1".
    const std::string& Name() const { return name_; }
    TNative& Native() const { return *native_; }

private:
    friend class TForm;

    std::string name_;
    std::unique_ptr<TNative> native_;
};
