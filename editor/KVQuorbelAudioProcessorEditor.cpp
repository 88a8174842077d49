#include "editor/KVQuorbelAudioProcessorEditor.h"
#include "controls/KVTypeface.h"
#include "editor/KVAboutBox.h"
#include "editor/KVEditorControlSetup.h"
#include "editor/KVUiSettings.h"
#include "platform/KVXConnection.h"

#include <OrnexLogos.h>

namespace
{
// The largest scale at which the whole design fits the size; single precision, as the
// size correction and the painting must agree to the pixel.
float designScaleFor (int width, int height)
{
    return std::min ((float)height / (float)KVQuorbelAudioProcessorEditor::designHeight,
                     (float)width / (float)KVQuorbelAudioProcessorEditor::designWidth);
}

juce::Image decodeLogo (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t)size);
}

void openInDefaultBrowser (const juce::URL& url)
{
    url.launchInDefaultBrowser();
}

void nameControl (juce::Component& component, const char* name)
{
    component.setComponentID (name);
}

template<typename Control, std::size_t N>
void nameControl (std::array<Control, N>& row, const char* name)
{
    for (std::size_t i = 0; i < N; ++i)
        row[i].setComponentID (KVParameterBinding::rowMemberName (name, (int)i));
}

// A knob with its text box below it, as every set-up below starts.
void setupKnob (juce::Slider& knob, int textBoxWidth)
{
    KVEditorControlSetup::setupRotaryKnob (knob, textBoxWidth, 17);
}
} // namespace

//======================================================================================
// Common control styles

void setupSectionLabel (KVQuorbelAudioProcessorEditor& editor, const KVNamedLabel& named, const juce::String& text)
{
    auto& label = named.label;
    label.setComponentID (named.name);
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (10.5f, juce::Font::plain));
    editor.addAndMakeVisible (label);
}

void applyKnobStyle (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob)
{
    if (&knob.getLookAndFeel() != &editor.knobLookAndFeel)
        knob.setLookAndFeel (&editor.knobLookAndFeel);

    knob.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    knob.setMouseDragSensitivity (300);
    knob.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffe8e9ea));
    knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    knob.setColour (juce::Slider::textBoxHighlightColourId, KVPalette::accent.withAlpha (0.45f));
}

void setupTuneKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob)
{
    setupKnob (knob, 66);
    knob.setNumDecimalPlacesToDisplay (0);
    knob.setTextValueSuffix (" st");
    applyKnobStyle (editor, knob);
    editor.addAndMakeVisible (knob);
}

void setupLevelKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob)
{
    setupKnob (knob, 62);
    applyKnobStyle (editor, knob);
    editor.addAndMakeVisible (knob);
}

void setupTimeKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob)
{
    setupKnob (knob, 80);
    applyKnobStyle (editor, knob);
    knob.setMouseDragSensitivity (420);
    editor.addAndMakeVisible (knob);
}

void setupFilterKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob)
{
    setupKnob (knob, 82);
    applyKnobStyle (editor, knob);
    editor.addAndMakeVisible (knob);
}

void setupDivisionKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob)
{
    setupKnob (knob, 58);
    knob.setNumDecimalPlacesToDisplay (0);
    applyKnobStyle (editor, knob);
    editor.addAndMakeVisible (knob);
}

void setupStepKnob (KVQuorbelAudioProcessorEditor& editor, juce::Slider& knob)
{
    setupKnob (knob, 58);
    knob.setRange (-1.0, 1.0, 1.0 / 60.0);
    knob.setNumDecimalPlacesToDisplay (0);
    applyKnobStyle (editor, knob);
    editor.addAndMakeVisible (knob);
}

//======================================================================================
// Construction and destruction

KVQuorbelAudioProcessorEditor::KVQuorbelAudioProcessorEditor (KVQuorbelAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
    , audioProcessor (processor)
    , openLink (openInDefaultBrowser)
{
    // Before any text is measured, so every label is set in the same face on every machine.
    KVTypeface::pinDefaultSansSerif();

    // Before the window exists: from then on its focus and moves are answered with requests
    // that name the host's and the window manager's windows.
    KVXConnection::absorbForeignWindowAndMissingAtomErrors();

    const auto width = KVUiSettings::loadSavedEditorWidth();
    setSize (width, juce::roundToInt ((float)width * (float)designHeight / (float)designWidth));
    setOpaque (true);

    buildPresetRow();
    buildVoiceSection();
    buildClockAndSequencerSection();
    buildTriggerAndSampleHoldSection();
    buildStepCounters();
    buildRhythmAndPatchBaySection();
    nameControls();

    // So the first tick lights no rhythm LED for pulses counted before the window opened.
    const auto& snapshot = audioProcessor.getSnapshot();
    for (int i = 0; i < 8; ++i)
        lastPulseCounts[(size_t)i] = snapshot.getRhythmPulseCount (i);

    for (auto* child : getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
            slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        }
    }

    moveChildrenIntoContent();
    loadLogos();

    makerLogo.setInterceptsMouseClicks (true, false);
    makerLogo.addMouseListener (this, false);
    makerLogo.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    makerLogo.setTooltip (juce::URL (ORNEX_MAKER_URL).getDomain());

    aboutButton.setTooltip ("About ORNEX");
    aboutButton.onClick = [this] { dialogs.open (createAboutBox (this)); };

    content.addAndMakeVisible (makerLogo);
    content.addAndMakeVisible (productLogo);
    content.addAndMakeVisible (aboutButton);

    // The corner resizer belongs to the window, not to the scaled canvas.
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio ((double)designWidth / (double)designHeight);

    resized();
    content.repaint();
    repaint();
    startTimer (refreshIntervalMs);
}

KVQuorbelAudioProcessorEditor::~KVQuorbelAudioProcessorEditor()
{
    KVUiSettings::saveEditorWidth (getWidth());
    stopTimer();
    // Before the controls go: a dialog never outlives the window it belongs to.
    dialogs.closeAll();

    if (&userPresetBox.getLookAndFeel() == &downwardComboLookAndFeel)
        userPresetBox.setLookAndFeel (nullptr);

    makerLogo.removeMouseListener (this);
}

void KVQuorbelAudioProcessorEditor::moveChildrenIntoContent()
{
    const auto children = getChildren();

    addAndMakeVisible (content);
    content.setBounds (0, 0, designWidth, designHeight);
    content.setInterceptsMouseClicks (false, true);

    // In child order, so the stacking order stays the same. The layout hides again what must not show.
    for (auto* child : children)
    {
        child->setVisible (true);
        content.addAndMakeVisible (child);
    }
}

void KVQuorbelAudioProcessorEditor::loadLogos()
{
    // A logo that fails to decode leaves its component empty.
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred);
    makerLogo.setImage (decodeLogo (OrnexLogos::makerlogo_png, OrnexLogos::makerlogo_pngSize), placement);
    productLogo.setImage (decodeLogo (OrnexLogos::titlelogo_png, OrnexLogos::titlelogo_pngSize), placement);
}

void KVQuorbelAudioProcessorEditor::nameControls()
{
    // Each control's component id is its member name, so tests and tools can find it; the
    // bound controls take theirs from the binding list, the section labels theirs where
    // they are set up, and the rest are named here.
    for (const auto& binding : bindings.all())
        binding.control->setComponentID (binding.name);

#define KV_NAME(member) nameControl (member, #member)
    KV_NAME (makerLogo);
    KV_NAME (productLogo);
    KV_NAME (aboutButton);
    KV_NAME (factoryPresetBox);
    KV_NAME (userPresetBox);
    KV_NAME (previousPresetButton);
    KV_NAME (nextPresetButton);
    KV_NAME (savePresetButton);
    KV_NAME (saveAsPresetButton);
    KV_NAME (deletePresetButton);

    KV_NAME (vco1OctaveDownButton);
    KV_NAME (vco1OctaveUpButton);
    KV_NAME (vco2OctaveDownButton);
    KV_NAME (vco2OctaveUpButton);
    KV_NAME (hardSyncSwitch);
    KV_NAME (tubeGlow);

    KV_NAME (resetAllButton);
    KV_NAME (seq1NextButton);
    KV_NAME (seq2NextButton);
    KV_NAME (pitchRangeSlider);
    KV_NAME (randomPitchButton);
    KV_NAME (velocityRangeSlider);
    KV_NAME (randomVelocityButton);
    KV_NAME (seq1StepLeds);
    KV_NAME (seq2StepLeds);

    KV_NAME (repeatButton);
    KV_NAME (repeatRateLabel);
    KV_NAME (burstCountLabel);
    KV_NAME (burstRateLabel);
    KV_NAME (echoTimeLabel);
    KV_NAME (echoFeedbackLabel);
    KV_NAME (sh1Led);
    KV_NAME (sh2Led);
    KV_NAME (sampleHoldScope);
    KV_NAME (rhythmLeds);
#undef KV_NAME
}

juce::Component* KVQuorbelAudioProcessorEditor::findUnshownTriggerControl (const juce::String& memberName) noexcept
{
    for (juce::Component* control :
         std::initializer_list<juce::Component*>{&repeatButton, &repeatRateBox, &burstButton, &burstCountKnob,
                                                 &burstRateBox, &echoButton, &echoTimeBox, &echoFeedbackKnob})
        if (control->getComponentID() == memberName)
            return control;
    return nullptr;
}

//======================================================================================
// Size, scale and the maker link

juce::AffineTransform KVQuorbelAudioProcessorEditor::contentTransformForSize() const
{
    return juce::AffineTransform::scale (designScaleFor (getWidth(), getHeight()));
}

void KVQuorbelAudioProcessorEditor::resized()
{
    // A window without area has no scale: the last layout and transform stay as they are.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    if (!isCorrectingSize)
    {
        const auto scale = designScaleFor (getWidth(), getHeight());
        const auto snappedWidth = juce::roundToInt ((float)designWidth * scale);
        const auto snappedHeight = juce::roundToInt ((float)designHeight * scale);

        if (getWidth() != snappedWidth || getHeight() != snappedHeight)
        {
            const juce::Rectangle<int> askedSize (getWidth(), getHeight());

            // The nested resized lays out; this one only snaps.
            isCorrectingSize = true;
            setBounds (getX(), getY(), snappedWidth, snappedHeight);
            isCorrectingSize = false;

            // A host that refuses the snapped size answers by asking for its own again; handing
            // that back too would go on for ever. So until the parent has taken the snapped
            // size, the same ask again gets none.
            if (askedSize != sizeHandedBackFor && getParentComponent() != nullptr)
            {
                sizeHandedBackFor = askedSize;
                reportCorrectedSizeToParent();
            }
            return;
        }

        // A design-ratio size needs nothing handed back; the next off-ratio ask is a new one.
        sizeHandedBackFor = {};
    }

    ++layoutPassCount;
    layOutControls();
    content.setBounds (0, 0, designWidth, designHeight);
    content.setTransform (contentTransformForSize());

    for (auto* child : getChildren())
    {
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
        {
            if (!corner->getTransform().isIdentity())
                corner->setTransform ({});
            corner->toFront (false);
        }
    }
}

void KVQuorbelAudioProcessorEditor::parentSizeChanged()
{
    // The parent took the size handed back (the VST3 wrapper's frame does so without resizing
    // us again): the next ask, even of the same size, is a new one.
    if (auto* parent = getParentComponent())
    {
        const auto ours = parent->getLocalArea (this, getLocalBounds());
        if (ours.getWidth() == parent->getWidth() && ours.getHeight() == parent->getHeight())
            sizeHandedBackFor = {};
    }
}

void KVQuorbelAudioProcessorEditor::reportCorrectedSizeToParent()
{
    // A parent that is resizing us ignores what we do to our bounds meanwhile (the VST3
    // wrapper does), so the host's view would stay at the unsnapped size. Once its resize
    // has returned, tell it again; a parent already at our size does nothing.
    juce::MessageManager::callAsync (
        [safeThis = juce::Component::SafePointer<KVQuorbelAudioProcessorEditor> (this)]
        {
            if (safeThis != nullptr)
                if (auto* parent = safeThis->getParentComponent())
                    parent->childBoundsChanged (safeThis.getComponent());
        });
}

void KVQuorbelAudioProcessorEditor::updateTooltipWindow()
{
    // The component the mouse was last seen over: unlike isMouseOver, no round trip to the
    // window system on every tick.
    const auto* underMouse = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    const auto mouseIsOver = underMouse == this || isParentOf (underMouse);

    if (mouseIsOver && tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow>();
        addChildComponent (*tooltipWindow);
    }
    else if (!mouseIsOver && tooltipWindow != nullptr)
    {
        tooltipWindow.reset();
    }
}

void KVQuorbelAudioProcessorEditor::mouseUp (const juce::MouseEvent& event)
{
    if (event.eventComponent != &makerLogo)
        return;

    // A left click released over the logo; a drag that ends elsewhere or another button opens nothing.
    if (event.mods.isLeftButtonDown() && !event.mods.isPopupMenu() &&
        makerLogo.getLocalBounds().contains (event.getPosition()))
        openLink (juce::URL (ORNEX_MAKER_URL));
}
