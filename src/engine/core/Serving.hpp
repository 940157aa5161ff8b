#pragma once
// One object of a kind that others reach while it serves (the scene's game controller, say), and a
// stand-in that does nothing when none does, so that callers never test for it. `T` derives from
// `Serving<T>` and defines `static T& standIn()`.
namespace zest {

template <class T>
class Serving {
public:
    /// The one serving now, or the stand-in.
    static T& current() { return serving_ ? *serving_ : T::standIn(); }
    /// Who serves (null: nobody), and giving the service back to one kept aside while another
    /// world's held it (a game being watched has a world of its own).
    static T* holder() { return serving_; }
    static void reinstate(T* one) { serving_ = one; }

protected:
    static void serve(T& one) { serving_ = &one; }
    /// Ends `one`'s service if it still serves.
    static void withdraw(T& one) {
        if (serving_ == &one) serving_ = nullptr;
    }

private:
    static inline T* serving_ = nullptr;
};

}  // namespace zest
