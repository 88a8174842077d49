#pragma once

#include "controls/KVAnalogKnobLookAndFeel.h"
#include "controls/KVCompactComboLookAndFeel.h"
#include "controls/KVDownwardComboLookAndFeel.h"
#include "controls/KVMetalToggleSwitch.h"
#include "controls/KVSampleHoldScope.h"
#include "controls/KVSingleClickComboBox.h"
#include "controls/KVStatusLed.h"
#include "controls/KVTubeGlowComponent.h"
#include "editor/KVEditorDialogs.h"
#include "editor/KVParameterBinding.h"
#include "presets/KVUserPresetStore.h"
#include "processor/KVQuorbelAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class KVEditorPlacements;

// The plug-in's window. Every control lives in `content`, a fixed 1760 x 1376 design
// canvas scaled uniformly to the window, so layout and painting work in design pixels
// at every size. The window keeps the design's aspect ratio between half and twice the
// design size and remembers its width in the UI settings file. A control the user moves
// stores its value into the processor's snapshot and sets its parameter by id; a 50 ms
// timer reads the snapshot back into every control without notification, so nothing
// the refresh shows is echoed to the host. The editor keeps no patch state of its own.
class KVQuorbelAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1760;
    static constexpr int designHeight = 1376;
    static constexpr int headerHeight = 82;
    static constexpr int minimumWidth = 880, minimumHeight = 688;
    static constexpr int maximumWidth = 3520, maximumHeight = 2752;
    static constexpr int refreshIntervalMs = 50;
    // While the host hides the window that holds the editor, how often the editor looks
    // whether it shows again; a paint of the shown window brings the refresh back at once.
    static constexpr int hiddenPollIntervalMs = 250;

    explicit KVQuorbelAudioProcessorEditor (KVQuorbelAudioProcessor& processor);
    ~KVQuorbelAudioProcessorEditor() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;

    // Sets every control from the processor's snapshot without notification.
    void refreshControlsFromProcessor();

    // The uniform scale of the design canvas for the current window size.
    juce::AffineTransform contentTransformForSize() const;

    // Opens the maker's web address; tests put their own opener here so no browser starts.
    using LinkOpener = std::function<void (const juce::URL&)>;
    void setLinkOpener (LinkOpener opener) { openLink = std::move (opener); }

    // How many layout passes resized has run, so a test can see a size correction lay out once.
    int getLayoutPassCount() const noexcept { return layoutPassCount; }

    // One refresh tick, as the timer runs it every 50 ms. While the host hides the window that
    // holds the editor, a tick only looks whether it shows again.
    void timerCallback() override;
    // Draws nothing: a paint after the host hid the window means it shows again.
    void paintOverChildren (juce::Graphics& g) override;

    // Shows the preset store's selection in the user preset box and enables the row's
    // buttons to match. Code that changes the processor's current preset name outside the
    // row (RESET ALL) calls it; the timer catches any other change within a tick.
    void syncPresetRow();

    // The factory preset box is built and bound but never shown; choosing an item here
    // applies that factory preset.
    KVSingleClickComboBox& getFactoryPresetBox() noexcept { return factoryPresetBox; }

    // The repeat, burst and echo controls, by member name: built, bound and refreshed like
    // every other control, but never part of the window, so only this finds them (tests).
    juce::Component* findUnshownTriggerControl (const juce::String& memberName) noexcept;

    // Every control that follows one parameter, with the parameter, as the build, the refresh
    // and the component ids use them.
    const KVParameterBinding::List& getBindings() const noexcept { return bindings; }

private:
    // The knob style hands out the editor's knob look-and-feel.
    friend void applyKnobStyle (KVQuorbelAudioProcessorEditor&, juce::Slider&);

    // Construction, one section per file.
    void buildPresetRow();
    void buildVoiceSection();
    void buildClockAndSequencerSection();
    void buildTriggerAndSampleHoldSection();
    void buildStepCounters();
    void buildRhythmAndPatchBaySection();
    void nameControls();
    void moveChildrenIntoContent();
    void loadLogos();

    // Adds a control that follows one parameter to the binding list, under its member name,
    // and binds it; the sections call it through KV_BIND and KV_BIND_ROW.
    template<typename Control>
    const KVParameterBinding::Binding& bindControl (const juce::String& name, Control& control,
                                                    KVParameterRef parameter, KVParameterBinding::Options options = {})
    {
        const auto& binding = bindings.add (name, control, parameter, options);
        KVParameterBinding::bind (audioProcessor, binding);
        return binding;
    }

    // A row of eight controls over a family's eight members: "name[0]" is member 1.
    template<typename Control>
    void bindRow (const char* name, std::array<Control, 8>& row, KVParam family,
                  KVParameterBinding::Options options = {})
    {
        for (int i = 0; i < 8; ++i)
            bindControl (KVParameterBinding::rowMemberName (name, i), row[(size_t)i], {family, i}, options);
    }

    // Layout: which controls show, and where each shown one sits in design pixels. Each
    // section's file places its own controls.
    using Placement = std::pair<juce::Component*, juce::Rectangle<int>>;
    std::vector<Placement> designBounds();
    void placePresetRow (KVEditorPlacements& place);
    void placeVoiceSection (KVEditorPlacements& place);
    void placeClockAndSequencerSection (KVEditorPlacements& place);
    void placeTriggerAndSampleHoldSection (KVEditorPlacements& place);
    void placeRhythmAndPatchBaySection (KVEditorPlacements& place);
    std::vector<juce::Component*> hiddenControls();
    void layOutControls();
    // The painted panel under the controls: background, header, section panels and captions.
    void paintPanel (juce::Graphics& g);

    // The preset row's actions; the store does the work, these show its outcome.
    void refreshUserPresetList();
    void followPresetSelection();
    void onUserPresetChosen();
    void onFactoryPresetChosen();
    void onSavePresetClicked();
    void showSavePresetAsDialog();
    void confirmDeleteSelectedPreset();
    void showPresetResult (const KVPresetResult& result);
    void showLoadResult (const KVPresetResult& result);

    void updatePitchRangeLabel();
    void updateVelocityRangeLabel();
    void randomizePitchSteps();
    void randomizeVelocitySteps();

    // Hands the snapped size to the parent after a correction made inside the parent's own
    // resize; a size asked again before the parent took the snapped one gets none (sizeHandedBackFor).
    void reportCorrectedSizeToParent();

    void updateTooltipWindow();

    template<typename Control>
    using Row = std::array<Control, 8>;

    //==================================================================================
    // Members, in construction order; look-and-feels come before the controls that use them.

    KVQuorbelAudioProcessor& audioProcessor;
    juce::Component content;
    KVAnalogKnobLookAndFeel knobLookAndFeel;
    // The two loop-length boxes are too narrow for the standard arrow zone.
    KVCompactComboLookAndFeel compactComboLookAndFeel;
    bool isCorrectingSize = false;

    juce::ImageComponent makerLogo, productLogo;
    juce::TextButton aboutButton{"ABOUT"};

    // Preset row. The store comes first: the row's callbacks and dialogs all use it.
    KVUserPresetStore presetStore{audioProcessor};
    KVSingleClickComboBox factoryPresetBox;
    KVDownwardComboLookAndFeel downwardComboLookAndFeel;
    KVSingleClickComboBox userPresetBox;
    juce::TextButton previousPresetButton{"<"}, nextPresetButton{">"}, savePresetButton{"SAVE"},
        saveAsPresetButton{"SAVE AS"}, deletePresetButton{"DELETE"};
    // The open Save As dialog and delete confirmation, held by the editor's dialogs.
    SafePointer<juce::AlertWindow> saveAsWindow, deleteConfirmWindow;
    // Every dialog the editor opens (these two, the messages and the about box).
    KVEditorDialogs dialogs{*this};
    bool isRefreshingPresetList = false;
    // The store's selection as the box last showed it. The timer re-selects only when the
    // store's selection moves, so a pick whose change message is still on its way is kept.
    int shownPresetIndex = -1;

    // Scale and VCO 1
    KVSingleClickComboBox rootBox;
    juce::Label rootLabel;
    KVSingleClickComboBox scaleBox;
    juce::Label scaleLabel;
    KVSingleClickComboBox vco1WaveBox;
    juce::Slider vco1TuneKnob;
    juce::TextButton vco1OctaveDownButton{"- OCT"}, vco1OctaveUpButton{"+ OCT"};
    juce::Slider vco1LevelKnob, vco1EgDecayKnob, vco1EgAmountKnob, reservedKnob, noiseLevelKnob;
    juce::Label vco1WaveLabel, vco1TuneLabel, vco1LevelLabel, vco1EgDecayLabel, vco1EgAmountLabel, reservedLabel,
        noiseLevelLabel;

    // VCO 2
    KVSingleClickComboBox vco2WaveBox;
    juce::Slider vco2TuneKnob;
    juce::TextButton vco2OctaveDownButton{"- OCT"}, vco2OctaveUpButton{"+ OCT"};
    juce::Slider vco2LevelKnob, vco2EgDecayKnob, vco2EgAmountKnob, hardSyncKnob, fmAmountKnob;
    juce::Label vco2WaveLabel, vco2TuneLabel, vco2LevelLabel, vco2EgDecayLabel, vco2EgAmountLabel, hardSyncLabel,
        fmAmountLabel;
    KVMetalToggleSwitch hardSyncSwitch;

    // Filter, valve and envelopes
    juce::Slider cutoffKnob, resonanceKnob, driveKnob, tubeGainKnob;
    KVTubeGlowComponent tubeGlow;
    juce::Label cutoffLabel, resonanceLabel, driveLabel, tubeGainLabel;
    juce::Slider vcfEgAmountKnob, vcfAttackKnob, vcfDecayKnob, vcaAttackKnob, vcaDecayKnob;
    juce::Label vcfEgAmountLabel, vcfAttackLabel, vcfDecayLabel, vcaAttackLabel, vcaDecayLabel;
    juce::Slider volumeKnob;
    juce::Label volumeLabel;

    // Clock and sequencer
    juce::ToggleButton dawSyncToggle{"DAW SYNC"};
    juce::Label hostStatusLabel;
    juce::TextButton playButton{"PLAY"}, resetAllButton{"RESET ALL"}, seq1NextButton{"SEQ1 NEXT"},
        seq2NextButton{"SEQ2 NEXT"};
    juce::Slider tempoKnob;
    juce::Label tempoLabel;
    KVSingleClickComboBox seqOctaveBox;
    juce::Label seqOctaveLabel;
    KVSingleClickComboBox pitchRouteBox;
    juce::Label pitchRouteLabel;
    juce::Slider pitchRangeSlider;
    juce::Label pitchRangeLabel, pitchRangeValueLabel;
    juce::TextButton randomPitchButton{"RANDOM"};
    juce::Slider velocityRangeSlider;
    juce::Label velocityRangeLabel, velocityRangeValueLabel;
    juce::TextButton randomVelocityButton{"RANDOM"};
    juce::Label seq1AssignLabel;
    juce::ToggleButton seq1AssignOscToggle{"OSC1"}, seq1AssignSub1Toggle{"SUB1"}, seq1AssignSub2Toggle{"SUB2"};
    juce::Label seq2AssignLabel;
    juce::ToggleButton seq2AssignOscToggle{"OSC2"}, seq2AssignSub1Toggle{"SUB1"}, seq2AssignSub2Toggle{"SUB2"};
    Row<juce::Slider> pitchStepKnobs, velocityStepKnobs;
    Row<juce::Label> pitchStepLabels, velocityStepLabels;
    Row<KVStatusLed> seq1StepLeds, seq2StepLeds;
    KVSingleClickComboBox seq1LengthBox;
    juce::Label seq1LengthLabel;
    KVSingleClickComboBox seq2LengthBox;
    juce::Label seq2LengthLabel;
    KVSingleClickComboBox seq1DirectionBox;
    juce::Label seq1DirectionLabel;
    Row<juce::Slider> stepProbabilityKnobs;
    Row<KVSingleClickComboBox> stepRatchetBoxes;
    Row<juce::TextButton> stepSlideButtons;
    juce::Label probabilityLabel, ratchetLabel, slideLabel;

    // Trigger effects and sample-and-hold
    juce::TextButton repeatButton{"REPEAT"};
    KVSingleClickComboBox repeatRateBox;
    juce::Label repeatRateLabel;
    juce::TextButton burstButton{"BURST"};
    juce::Slider burstCountKnob;
    juce::Label burstCountLabel;
    KVSingleClickComboBox burstRateBox;
    juce::Label burstRateLabel;
    juce::TextButton flamButton{"FLAM"};
    juce::Slider flamTimeKnob;
    juce::Label flamTimeLabel;
    juce::Slider flamLevelKnob;
    juce::Label flamLevelLabel;
    juce::TextButton echoButton{"ECHO"};
    KVSingleClickComboBox echoTimeBox;
    juce::Label echoTimeLabel;
    juce::Slider echoFeedbackKnob;
    juce::Label echoFeedbackLabel;

    juce::Slider sh1RateKnob;
    juce::Label sh1RateLabel;
    juce::TextButton sh1SyncButton, sh1LoopButton{"LOOP"};
    KVSingleClickComboBox sh1LoopLengthBox;
    juce::Slider sh1SlewKnob;
    juce::Label sh1SlewLabel;
    KVStatusLed sh1Led;

    juce::Slider sh2RateKnob;
    juce::Label sh2RateLabel;
    juce::TextButton sh2SyncButton, sh2LoopButton{"LOOP"};
    KVSingleClickComboBox sh2LoopLengthBox;
    juce::Slider sh2SlewKnob;
    juce::Label sh2SlewLabel;
    KVStatusLed sh2Led;

    KVSampleHoldScope sampleHoldScope;

    juce::Slider vcaLpgBlendKnob;
    juce::Label vcaLpgBlendLabel;
    KVSingleClickComboBox lpgMaterialBox;
    juce::Label lpgMaterialLabel;
    KVSingleClickComboBox seq2DirectionBox;
    juce::Label seq2DirectionLabel;

    // Rhythm generators and patch bay
    Row<juce::Slider> rhythmDivisionKnobs;
    Row<juce::Label> rhythmLabels;
    Row<KVStatusLed> rhythmLeds;
    Row<juce::ToggleButton> rhythmToSeq1Buttons, rhythmToSeq2Buttons;
    juce::Label patchBayCaption;
    Row<juce::Label> patchLabels;
    Row<KVSingleClickComboBox> patchSourceBoxes, patchDestinationBoxes;
    Row<juce::Slider> patchAmountKnobs;
    juce::Label seq1ActiveLabel, seq2ActiveLabel;

    KVParameterBinding::List bindings;

    // The rhythm pulse counters seen at the previous tick, and the ticks each rhythm LED stays lit.
    std::array<int, 8> lastPulseCounts{}, pulseHoldTicks{};

    // The valve's glow as last painted; smaller changes than a visible step are not repainted.
    float paintedGlowLevel = 0.0f;
    // Whether the last tick found the host's window hidden, so the next shown tick catches up.
    bool isHiddenByHost = false;

    // The panel as last painted, at the window's size in physical pixels.
    juce::Image panelPicture;

    // Hover help for the controls' tooltips, a child of the editor so it is never scaled. It
    // exists only while the mouse is over the window: an idle tooltip window polls the mouse
    // several times a second, which would cost as much as the whole refresh.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    LinkOpener openLink;
    int layoutPassCount = 0;
    // The off-ratio size whose snapped size was last handed to the parent and not yet taken
    // by it; empty after a design-ratio size and once the parent has the editor's size.
    juce::Rectangle<int> sizeHandedBackFor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVQuorbelAudioProcessorEditor)
};

// A label with its member name, which becomes its component id; KV_NAMED_LABEL (member)
// makes one for set-up code that reaches its labels through a table.
struct KVNamedLabel
{
    KVNamedLabel (juce::Label& labelToName, juce::String memberName)
        : label (labelToName)
        , name (std::move (memberName))
    {
    }

    juce::Label& label;
    juce::String name;
};
#define KV_NAMED_LABEL(member) KVNamedLabel (member, #member)

// Common control styles; each adds the control to the editor, except applyKnobStyle. A
// section sets a label up with KV_LABEL (member, text), or KV_ROW_LABEL (row, index, text)
// for one of a row, so the label is named where it is set up.
void setupSectionLabel (KVQuorbelAudioProcessorEditor& editor, const KVNamedLabel& label, const juce::String& text);
#define KV_LABEL(member, text) setupSectionLabel (*this, KV_NAMED_LABEL (member), text)
#define KV_ROW_LABEL(row, index, text)                                                                                 \
    setupSectionLabel (*this, {row[index], KVParameterBinding::rowMemberName (#row, (int)(index))}, text)

void applyKnobStyle (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob);
void setupTuneKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob);
void setupLevelKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob);
void setupTimeKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob);
void setupFilterKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob);
void setupDivisionKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob);
void setupStepKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob);
