#pragma once
// The empty roots of the class tree. Most classes derive from CBase; the game's own top-level classes
// (controller, scene objects, application, main window, notice dialog) also from CCommon.

class CBase {
public:
    virtual ~CBase() = default;
};

class CCommon {
public:
    virtual ~CCommon() = default;
};
