#pragma once
// The window registry: each window exists once, is created on first use (its
// load runs then) and is destroyed on unload. Unload is deferred: a window closed
// from inside its own handler, or inside any nested loop (a wait, a box, a modal
// window), is destroyed only once control is back in the outermost event loop.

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
    // Set cancel to non-zero to refuse the unload. unloadMode: 0 from the close box
    // (or Alt+F4), 1 from code.
    virtual void Form_QueryUnload(int& cancel, int unloadMode)
    {
        (void)cancel;
        (void)unloadMode;
    }
    virtual void Form_Unload(int& cancel) { (void)cancel; }

    // Set once the unload has been committed (after Form_Unload); the window is
    // hidden, out of the registry and waiting to be destroyed.
    bool isUnloading() const { return unloading_; }

    // Shows the window modally through the prompts interface; returns when it is
    // hidden or destroyed. Touch no member after it returns without checking.
    // A window already in its modal loop is brought forward and false comes back at once.
    bool showModal();

protected:
    // The close box and Alt+F4 run the unload (mode 0); a cancel keeps the window.
    void closeEvent(QCloseEvent* e) override;

private:
    friend class Forms;
    bool unloading_ = false;
    bool inUnload_ = false;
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
    // The window when it is loaded (and not yet unloaded), else nullptr. During its
    // own Form_QueryUnload/Form_Unload a window is still found.
    template <class F> static F* find()
    {
        auto it = registry().find(std::type_index(typeid(F)));
        if (it == registry().end() || !it->second) return nullptr;
        return static_cast<F*>(it->second.data());
    }
    template <class F> static bool isLoaded() { return find<F>() != nullptr; }
    // Runs the window's unload; when not cancelled hides it, takes it out of the
    // registry and deletes it later. Returns false when the unload was cancelled
    // (or when it is already running for that window).
    template <class F> static bool unload()
    {
        F* f = find<F>();
        return f ? unloadForm(f) : true;
    }
    static bool unloadForm(Form* f, int unloadMode = 1);
    static void unloadAll();

    // Runs the application's event loop (QApplication::exec) and marks it as the
    // outermost loop, so that unloaded windows are destroyed when it is idle. The
    // program's main must use it in place of exec().
    static int runEventLoop();
    // Destroys the unloaded windows when no nested loop is running (tests call it
    // from their event pumping; the outermost loop does it by itself when idle).
    static void reapPending();
    static int pendingCount();
    // For tests: destroy every window now.
    static void destroyAllForTest();

private:
    friend class Form;
    static std::map<std::type_index, QPointer<Form>>& registry();
};
