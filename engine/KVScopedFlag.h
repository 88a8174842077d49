#pragma once

// Sets a flag while it lives and puts the flag's previous value back when it goes, for the
// engine's test switches.
class KVScopedFlag
{
public:
    KVScopedFlag (bool& flagToSet, bool value) noexcept
        : flag (flagToSet)
        , previous (flagToSet)
    {
        flag = value;
    }
    ~KVScopedFlag() { flag = previous; }
    KVScopedFlag (const KVScopedFlag&) = delete;
    KVScopedFlag& operator= (const KVScopedFlag&) = delete;

private:
    bool& flag;
    const bool previous;
};
