#pragma once

#include <QString>

namespace Platform {

// Keep-awake and power actions. The live implementation speaks to logind over
// D-Bus; tests install a recording stand-in so nothing is ever powered off.
// Nothing here waits for an answer: a call that returns true has been asked
// for, and a later refusal shows in isSleepInhibited() and lastError().
class PowerControl
{
public:
    virtual ~PowerControl() = default;
    // Keeps the system from sleeping until releaseSleep(); false when the
    // request cannot be made. Asking again while inhibited changes nothing.
    virtual bool inhibitSleep(const QString &why) = 0;
    virtual void releaseSleep() = 0;
    virtual bool isSleepInhibited() const = 0;
    // True when the request went out; false when it cannot be made.
    virtual bool powerOff() = 0;
    virtual bool hibernate() = 0;
    virtual QString lastError() const = 0;
    // True when the last request failed because the service is not there at
    // all (no system bus, as in a container or on a server), which such
    // systems expect; other failures are worth telling the user.
    virtual bool serviceMissing() const { return false; }
};

// The process-wide instance: logind unless another one was installed. The
// caller keeps ownership of an installed instance; nullptr restores logind.
PowerControl *powerControl();
void setPowerControl(PowerControl *control);

} // namespace Platform
