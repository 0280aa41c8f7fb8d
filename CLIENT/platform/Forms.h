#pragma once
// The window registry: each window exists once, is created on first use (its
// load runs then) and is destroyed on unload. Unload is deferred: a window closed
// from inside its own handler is destroyed only after that handler has returned.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <typeindex>

// Base of every window: the system's load and unload events.
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Called once after construction by Forms::get.
    virtual void Form_Load() {}
    // Set cancel to non-zero to refuse the unload (closing from the close box).
    virtual void Form_QueryUnload(int& cancel, int unloadMode) { (void)cancel; (void)unloadMode; }
    virtual void Form_Unload(int& cancel) { (void)cancel; }

    bool isUnloading() const { return unloading_; }

    // Shows the window modally through the prompts interface.
    void showModal();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    friend class Forms;
    bool unloading_ = false;
};

class Forms
{
public:
    // Returns the window, creating and loading it on first use.
    template <class F> static F& get()
    {
        if (F* f = find<F>()) return *f;
        F* f = new F();
        registry()[std::type_index(typeid(F))] = f;
        f->Form_Load();
        return *f;
    }
    // The window when it is loaded (and not being unloaded), else nullptr.
    template <class F> static F* find()
    {
        auto it = registry().find(std::type_index(typeid(F)));
        if (it == registry().end() || !it->second) return nullptr;
        return static_cast<F*>(it->second.data());
    }
    template <class F> static bool isLoaded() { return find<F>() != nullptr; }
    // Runs the window's unload; when not cancelled hides it, takes it out of the
    // registry and deletes it later. Returns false when the unload was cancelled.
    template <class F> static bool unload()
    {
        F* f = find<F>();
        return f ? unloadForm(f) : true;
    }
    static bool unloadForm(Form* f, int unloadMode = 1);
    static void unloadAll();
    // For tests: destroy every window now.
    static void destroyAllForTest();

private:
    static std::map<std::type_index, QPointer<Form>>& registry();
};
