// The root class and class references. Every class of the library names itself through ClassName(),
// which the library's messages begin with, and a class reference (TClass) carries that name, the
// parent class and, for classes made by reference (pooled objects), a factory.
#pragma once

#include "platform/rtl/String.h"

class TObject;

struct TClassRef {
    const char16_t* Name;
    const TClassRef* Parent;
    TObject* (*Factory)();  // null where the class is never made by reference

    String ClassName() const { return String(Name); }
    bool InheritsFrom(const TClassRef* Other) const {
        for (const TClassRef* c = this; c != nullptr; c = c->Parent)
            if (c == Other) return true;
        return false;
    }
    TObject* Create() const { return Factory ? Factory() : nullptr; }
};
using TClass = const TClassRef*;

class TObject {
public:
    virtual ~TObject() = default;

    static TClass StaticClass() {
        static const TClassRef ref{u"TObject", nullptr, nullptr};
        return &ref;
    }
    virtual TClass ClassType() const { return StaticClass(); }
    String ClassName() const { return ClassType()->ClassName(); }
    bool InheritsFrom(TClass C) const { return ClassType()->InheritsFrom(C); }
};

// Declares the class reference of Cls (derived from Parent) inside the class body.
#define VELMORA_CLASS(Cls, Parent)                                                                                     \
public:                                                                                                                \
    static TClass StaticClass() {                                                                                      \
        static const TClassRef ref{u## #Cls, Parent::StaticClass(), nullptr};                                          \
        return &ref;                                                                                                   \
    }                                                                                                                  \
    TClass ClassType() const override { return StaticClass(); }                                                        \
                                                                                                                       \
private:

// As VELMORA_CLASS, for classes that are made through their class reference (default constructor).
#define VELMORA_CLASS_CREATABLE(Cls, Parent)                                                                           \
public:                                                                                                                \
    static TClass StaticClass() {                                                                                      \
        static const TClassRef ref{u## #Cls, Parent::StaticClass(), []() -> TObject* { return new Cls(); }};           \
        return &ref;                                                                                                   \
    }                                                                                                                  \
    TClass ClassType() const override { return StaticClass(); }                                                        \
                                                                                                                       \
private:
