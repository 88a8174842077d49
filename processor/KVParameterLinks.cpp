#include "processor/KVParameterLinks.h"

#include <type_traits>

namespace
{
using S = KVParameterSnapshot;
using P = KVParam;

// Snapshot members through their getters and clamping setters.
template<typename>
struct SetterOf;

template<typename Value>
struct SetterOf<void (S::*) (Value)>
{
    using type = Value;
    static constexpr bool indexed = false;
};

template<typename Value>
struct SetterOf<void (S::*) (int, Value)>
{
    using type = Value;
    static constexpr bool indexed = true;
};

template<typename Value>
Value fromPlain (double plainValue)
{
    if constexpr (std::is_same_v<Value, bool>)
        return plainValue >= 0.5;
    else if constexpr (std::is_same_v<Value, int>)
        return static_cast<int> (plainValue);
    else
        return static_cast<float> (plainValue);
}

template<auto setter>
void storeThrough (S& snapshot, int index, double plainValue)
{
    using Setter = SetterOf<decltype (setter)>;
    const auto value = fromPlain<typename Setter::type> (plainValue);
    if constexpr (Setter::indexed)
        (snapshot.*setter) (index, value);
    else
        (snapshot.*setter) (value);
}

template<typename Getter>
constexpr bool getterIsIndexed = std::is_invocable_v<Getter, const S&, int>;

template<auto getter>
float plainFrom (const S& snapshot, int index)
{
    if constexpr (getterIsIndexed<decltype (getter)>)
        return static_cast<float> ((snapshot.*getter) (index));
    else
        return static_cast<float> ((snapshot.*getter)());
}

template<auto getter, auto setter>
constexpr KVParameterLink link (P key)
{
    return {key, &storeThrough<setter>, &plainFrom<getter>};
}

// A row whose store has a rule of its own.
template<auto getter>
constexpr KVParameterLink linkWithStore (P key, void (*store) (S&, int, double))
{
    return {key, store, &plainFrom<getter>};
}

// The range pairs: the pull repairs a pair as a whole, a load stores one already repaired.
template<auto member>
void storeUnclamped (S& snapshot, int, double v)
{
    (snapshot.*member).exchange (static_cast<int32_t> (v));
}

void storeSeq1Length (S& s, int, double v)
{
    // SEQ2 always follows SEQ1's length; "seq2_length" is only pushed.
    s.setSeq1Length (static_cast<int> (v));
    s.setSeq2Length (s.getSeq1Length());
}

void storeSeq1Direction (S& s, int, double v)
{
    s.setSeq1Direction (static_cast<int> (v));
    s.setSeq2Direction (s.getSeq1Direction());
}

// Repeat, burst and echo are held off whatever the host or a state sets.
template<auto setter>
void storeHeldOff (S& s, int, double)
{
    (s.*setter) (false);
}

void storeShLoopLength (S& s, int, double index)
{
    s.setShLoopLength (S::loopLengthFromChoiceIndex (static_cast<int> (index)));
}

void storeSh2LoopLength (S& s, int, double index)
{
    s.setSh2LoopLength (S::loopLengthFromChoiceIndex (static_cast<int> (index)));
}

float plainShLoopLength (const S& s, int)
{
    return static_cast<float> (S::loopLengthToChoiceIndex (s.getShLoopLength()));
}
float plainSh2LoopLength (const S& s, int)
{
    return static_cast<float> (S::loopLengthToChoiceIndex (s.getSh2LoopLength()));
}

void storeDawSync (S& s, int, double v)
{
    const bool on = v >= 0.5;
    if (s.dawSync.exchange (on) != on)
    {
        s.resetHostSyncMemory();
        s.requestSequencerRestart();
    }
}

// The table's plain, clamped and modulated rows through their getters and setters; the own and
// ownLink rows by hand below. Expanded by kind here, not through KV_PARAMETER_BY_KIND, which
// takes an ownLink row for a plain one.
#define KV_LINK_plain(key, member, Name) link<&S::get##Name, &S::set##Name> (P::key),
#define KV_LINK_clamped(key, member, Name) KV_LINK_plain (key, member, Name)
#define KV_LINK_modulated(key, member, Name) KV_LINK_plain (key, member, Name)
#define KV_LINK_ownLink(key, member, Name)
#define KV_LINK_own(key, member, Name)
#define KV_LINK_ROW(member, Name, kind, row) KV_LINK_##kind (member, member, Name)
#define KV_LINK_RENAMED_ROW(key, member, Name, kind, row) KV_LINK_##kind (key, member, Name)
constexpr KVParameterLink listedLinks[] = {KV_PARAMETER_TABLE (KV_LINK_ROW, KV_LINK_RENAMED_ROW)};
#undef KV_LINK_RENAMED_ROW
#undef KV_LINK_ROW
#undef KV_LINK_own
#undef KV_LINK_ownLink
#undef KV_LINK_modulated
#undef KV_LINK_clamped
#undef KV_LINK_plain

// The rows whose link is written here, by their kind, in KVParam order.
#define KV_BY_HAND_plain false
#define KV_BY_HAND_clamped false
#define KV_BY_HAND_modulated false
#define KV_BY_HAND_ownLink true
#define KV_BY_HAND_own true
#define KV_BY_HAND_ROW(member, Name, kind, row) KV_BY_HAND_##kind,
#define KV_BY_HAND_RENAMED_ROW(key, member, Name, kind, row) KV_BY_HAND_##kind,
constexpr bool linkedByHand[] = {KV_PARAMETER_TABLE (KV_BY_HAND_ROW, KV_BY_HAND_RENAMED_ROW)};
#undef KV_BY_HAND_RENAMED_ROW
#undef KV_BY_HAND_ROW
#undef KV_BY_HAND_own
#undef KV_BY_HAND_ownLink
#undef KV_BY_HAND_modulated
#undef KV_BY_HAND_clamped
#undef KV_BY_HAND_plain

constexpr KVParameterLink rowLinks[] = {
    linkWithStore<&S::getDawSync> (P::dawSync, &storeDawSync),
    link<&S::getSeq1Step, &S::setSeq1Step> (P::seq1Step),
    link<&S::getSeq2Step, &S::setSeq2Step> (P::seq2Step),
    link<&S::getRhythmDivision, &S::setRhythmDivision> (P::rhythmDivision),
    link<&S::getRhythmToSeq1, &S::setRhythmToSeq1> (P::rhythmToSeq1),
    link<&S::getRhythmToSeq2, &S::setRhythmToSeq2> (P::rhythmToSeq2),
    link<&S::getPatchSource, &S::setPatchSource> (P::patchSource),
    link<&S::getPatchDestination, &S::setPatchDestination> (P::patchDestination),
    link<&S::getPatchAmount, &S::setPatchAmount> (P::patchAmount),
    linkWithStore<&S::getSeq1Length> (P::seq1Length, &storeSeq1Length),
    linkWithStore<&S::getSeq1Direction> (P::seq1Direction, &storeSeq1Direction),
    linkWithStore<&S::getSeqNoteMin> (P::seqNoteMin, &storeUnclamped<&S::seqNoteMin>),
    linkWithStore<&S::getSeqNoteMax> (P::seqNoteMax, &storeUnclamped<&S::seqNoteMax>),
    linkWithStore<&S::getSeqVelocityMin> (P::seqVelocityMin, &storeUnclamped<&S::seqVelocityMin>),
    linkWithStore<&S::getSeqVelocityMax> (P::seqVelocityMax, &storeUnclamped<&S::seqVelocityMax>),
    link<&S::getSeqProbability, &S::setSeqProbability> (P::seqProbability),
    link<&S::getSeqRatchet, &S::setSeqRatchet> (P::seqRatchet),
    link<&S::getSeqSlide, &S::setSeqSlide> (P::seqSlide),
    link<&S::getLfoRate, &S::setLfoRate> (P::lfoRate),
    link<&S::getLfoSync, &S::setLfoSync> (P::lfoSync),
    link<&S::getLfoWave, &S::setLfoWave> (P::lfoWave),
    link<&S::getLfoMode, &S::setLfoMode> (P::lfoMode),
    linkWithStore<&S::getTrigRepeat> (P::trigRepeat, &storeHeldOff<&S::setTrigRepeat>),
    linkWithStore<&S::getTrigBurst> (P::trigBurst, &storeHeldOff<&S::setTrigBurst>),
    linkWithStore<&S::getTrigEcho> (P::trigEcho, &storeHeldOff<&S::setTrigEcho>),
    link<&S::getShLoop, &S::setShLoop> (P::shLoop),
    link<&S::getSh2Loop, &S::setSh2Loop> (P::sh2Loop),
    {P::shLoopLength, &storeShLoopLength, &plainShLoopLength},
    {P::sh2LoopLength, &storeSh2LoopLength, &plainSh2LoopLength},
};

// Each row's link at its row's place.
constexpr auto links = []
{
    std::array<KVParameterLink, numParameterRows> byRow{};
    for (const auto& link : listedLinks)
        byRow[static_cast<std::size_t> (link.key)] = link;
    for (const auto& link : rowLinks)
        byRow[static_cast<std::size_t> (link.key)] = link;
    return byRow;
}();

// How many links of the list name the row.
template<std::size_t N>
constexpr int linksFor (const KVParameterLink (&list)[N], int row)
{
    int n = 0;
    for (const auto& link : list)
        n += static_cast<int> (link.key) == row ? 1 : 0;
    return n;
}

// A hand-written link for a row that the table links would silently replace the listed one,
// and a missing one would leave an own row without a link or an ownLink row with the plain
// one, without its rule.
constexpr bool handWrittenExactlyWhereTheKindSays()
{
    for (int row = 0; row < numParameterRows; ++row)
        if (linksFor (rowLinks, row) != (linkedByHand[row] ? 1 : 0))
            return false;
    return true;
}

constexpr bool everyRowHasItsLink()
{
    for (int row = 0; row < numParameterRows; ++row)
    {
        const auto& link = links[static_cast<std::size_t> (row)];
        if (linksFor (listedLinks, row) + linksFor (rowLinks, row) != 1 || static_cast<int> (link.key) != row ||
            link.store == nullptr || link.plainValue == nullptr)
            return false;
    }
    return true;
}

static_assert (static_cast<int> (std::size (linkedByHand)) == numParameterRows);
static_assert (handWrittenExactlyWhereTheKindSays(),
               "write a link here for exactly the own and ownLink rows: a row with a rule of its own for its link "
               "is an ownLink row, every other row is linked from its line");
static_assert (everyRowHasItsLink(), "every KVParam needs exactly one link");
} // namespace

const KVParameterLink& parameterLink (KVParam row)
{
    return links[static_cast<std::size_t> (row)];
}
