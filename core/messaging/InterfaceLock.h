#pragma once

// The interface lock as a counter: every "disableGui" takes one hold, every
// "enableGui" gives one back; the working area is enabled while nothing is
// held. A release without a hold is a fault of its sender: it is noted in
// the debug output and not counted, so it cannot cancel a later hold.
class InterfaceLock
{
public:
    // enable: a release (true) or a hold (false). Returns whether the
    // interface is unlocked afterwards.
    bool apply(bool enable);

    bool isUnlocked() const { return m_holds == 0; }
    int holds() const { return m_holds; }

private:
    int m_holds = 0;
};

// One hold on the interface lock for the lifetime of the object: sends
// "disableGui" when made and "enableGui" when it goes, so every way out of
// the holder's scope gives the hold back.
class InterfaceHold
{
public:
    InterfaceHold();
    ~InterfaceHold();
    InterfaceHold(const InterfaceHold &) = delete;
    InterfaceHold &operator=(const InterfaceHold &) = delete;
};
