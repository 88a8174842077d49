// The panel's geometry, in design pixels of the 1760 x 1376 canvas: which controls are
// hidden, the gathering of every shown control's place (the header's here, each
// section's from the section's own file), the layout pass that applies them, and the
// painted background, header, section panels, titles, captions and dividers under them.
// Only the content transform depends on the window size; every layout pass applies the
// same bounds.

#include "controls/KVPalette.h"
#include "editor/KVEditorPlacements.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"

#include <cmath>

namespace
{
using Rect = juce::Rectangle<int>;

const juce::Colour& backgroundColour = KVPalette::panelBlack;
const juce::Colour scanLineColour = juce::Colour (0xff37393b).withAlpha (0.08f);
const juce::Colour& titleColour = KVPalette::title;
const juce::Colour captionColour (0xffb4b5b2);
const juce::Colour columnCaptionColour (0xff919496);
const juce::Colour dividerColour (0xff5a5c5e);

// A fixed label and the design-pixel rectangle it is drawn in; drawTexts clips it to that
// rectangle and shortens it with an ellipsis if it is too long.
struct Text
{
    const char* text;
    Rect bounds;
};

// Each rectangle is x, y, width and height in design pixels; they are drawn in this order, under
// all titles and captions.
const Rect sectionPanels[] = {
    {14, 96, 1322, 134},   // global / clock / scale
    {14, 240, 1322, 370},  // analog percussion voice
    {14, 620, 1322, 560},  // 8-step sequencer
    {1346, 96, 400, 1084}, // patch bay
    {14, 1190, 1732, 186}, // dual S&H
};

// Each title sits 16 pixels right of and 8 pixels below its panel's top left corner, for example
// panel 14, 96 and title 30, 104.
const Text sectionTitles[] = {
    {"GLOBAL / CLOCK / SCALE", {30, 104, 300, 22}},
    {"ANALOG PERCUSSION VOICE", {30, 248, 300, 22}},
    {"8-STEP PITCH / VELOCITY SEQUENCER", {30, 628, 390, 22}},
    {"PATCH BAY / MOD MATRIX", {1362, 104, 260, 22}},
    {"DUAL S&H / RANDOM CV", {30, 1198, 300, 22}},
};

const Text patchColumnCaptions[] = {
    {"SOURCE", {1396, 126, 145, 14}},
    {"DESTINATION", {1546, 126, 184, 14}},
};

// The x positions of the one-pixel rules between the voice panel's six columns; each matches the
// left edge of a column caption below.
const int voiceDividerXs[] = {320, 626, 748, 990, 1118};

// Each caption spans one column, from one divider to the next; the last ends at the panel's right
// edge (1118 + 218 = 1336 = 14 + 1322).
const Text voiceColumnCaptions[] = {
    {"VCO 1 / PITCH EG", {14, 272, 306, 18}}, {"VCO 2 / FM / SYNC", {320, 272, 306, 18}},
    {"NOISE", {626, 272, 122, 18}},           {"FILTER / VCF EG", {748, 272, 242, 18}},
    {"VCA / LPG", {990, 272, 128, 18}},       {"DRIVE / VALVE", {1118, 272, 218, 18}},
};

const Text sequencerRowCaptions[] = {
    {"PITCH  (SEMITONES / SCALE QUANTIZED)", {112, 658, 330, 18}},
    {"VELOCITY  (MIDI 1-127)", {112, 826, 220, 18}},
};

// The three captions head the S&H 1, scope and S&H 2 areas, which the dividers at x 574 and 1186
// separate.
const Text sampleHoldCaptions[] = {
    {"S&H 1", {54, 1238, 430, 18}},
    {"DUAL SCOPE", {650, 1238, 460, 18}},
    {"S&H 2", {1276, 1238, 430, 18}},
};

// Draws each text in its own bounds with one colour, font and justification; count must not exceed
// the array's length.
void drawTexts (juce::Graphics& g, const Text* texts, size_t count, juce::Colour colour, juce::Font font,
                juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    for (size_t i = 0; i < count; ++i)
        g.drawText (texts[i].text, texts[i].bounds, justification, true);
}

// This overload takes the count from the array type, so a caller cannot pass a wrong one.
template<size_t N>
void drawTexts (juce::Graphics& g, const Text (&texts)[N], juce::Colour colour, juce::Font font,
                juce::Justification justification)
{
    drawTexts (g, texts, N, colour, font, justification);
}

// Three layers: a near-black rounded base, a faint rim 2 pixels in, and a dark diagonal gradient
// face 5 pixels in, with the corner radius shrinking from 7 to 6 to 4 as the inset grows.
void drawSectionPanel (juce::Graphics& g, Rect panel)
{
    const auto outer = panel.toFloat();
    g.setColour (juce::Colour (0xff020304));
    g.fillRoundedRectangle (outer, 7.0f);

    // Shrinks the rectangle on every side but keeps width and height at zero or more, so a panel
    // narrower than twice the inset gives an empty rectangle, not a negative one.
    const auto inset = [&outer] (float by)
    {
        return juce::Rectangle<float> (outer.getX() + by, outer.getY() + by,
                                       std::max (outer.getWidth() - 2.0f * by, 0.0f),
                                       std::max (outer.getHeight() - 2.0f * by, 0.0f));
    };

    g.setColour (juce::Colour (0x85484a4c));
    g.drawRoundedRectangle (inset (2.0f), 6.0f, 1.0f);

    // The gradient runs from the panel's top left, lighter, to its bottom right, darker.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff202122), outer.getX(), outer.getY(),
                                             juce::Colour (0xff111213), outer.getRight(), outer.getBottom(), false));
    g.fillRoundedRectangle (inset (5.0f), 4.0f);
}
} // namespace

// Collects every shown control's bounds: the three header items placed here, then whatever each
// section's place function adds; the collected vector is moved out.
std::vector<KVQuorbelAudioProcessorEditor::Placement> KVQuorbelAudioProcessorEditor::designBounds()
{
    KVEditorPlacements place;

    // The header's logos and ABOUT, which the window itself sets up
    place.add (makerLogo, {18, 13, 190, 40});
    place.add (productLogo, {664, 2, 432, 78});
    place.add (aboutButton, {1512, 33, 100, 25});

    // A control placed twice ends at its later bounds, because layOutControls applies the
    // placements in order.
    placePresetRow (place);
    placeVoiceSection (place);
    placeClockAndSequencerSection (place);
    placeTriggerAndSampleHoldSection (place);
    placeRhythmAndPatchBaySection (place);
    return std::move (place.placements);
}

// Controls that exist but are never shown on this panel; the list is rebuilt on every call.
std::vector<juce::Component*> KVQuorbelAudioProcessorEditor::hiddenControls()
{
    std::vector<juce::Component*> hidden{
        &seqOctaveBox,
        &seqOctaveLabel,
        &seq1AssignLabel,
        &seq1AssignOscToggle,
        &seq1AssignSub1Toggle,
        &seq1AssignSub2Toggle,
        &seq2AssignLabel,
        &seq2AssignOscToggle,
        &seq2AssignSub1Toggle,
        &seq2AssignSub2Toggle,
        &seq2LengthBox,
        &seq2LengthLabel,
        &seq2DirectionBox,
        &seq2DirectionLabel,
        &seq1NextButton,
        &seq2NextButton,
        &seq1ActiveLabel,
        &seq2ActiveLabel,
        &vcfAttackKnob,
        &vcfAttackLabel,
        &vcaAttackKnob,
        &vcaAttackLabel,
        &reservedKnob,
        &reservedLabel,
        &hardSyncKnob,
        &pitchRangeValueLabel,
        &velocityRangeValueLabel,
        &flamLevelKnob,
        &flamLevelLabel,
        &patchBayCaption,
        // Built and bound, but never given a parent.
        &repeatButton,
        &repeatRateBox,
        &repeatRateLabel,
        &burstButton,
        &burstCountKnob,
        &burstCountLabel,
        &burstRateBox,
        &burstRateLabel,
        &echoButton,
        &echoTimeBox,
        &echoTimeLabel,
        &echoFeedbackKnob,
        &echoFeedbackLabel,
    };

    // Each of the eight step indexes adds its six controls from the rhythm row and the second
    // sequencer's LEDs, so those arrays must hold at least eight elements.
    for (int i = 0; i < 8; ++i)
    {
        const auto j = (size_t)i;
        for (juce::Component* c : std::initializer_list<juce::Component*>{&rhythmDivisionKnobs[j], &rhythmLabels[j],
                                                                          &rhythmLeds[j], &rhythmToSeq1Buttons[j],
                                                                          &rhythmToSeq2Buttons[j], &seq2StepLeds[j]})
            hidden.push_back (c);
    }

    return hidden;
}

void KVQuorbelAudioProcessorEditor::layOutControls()
{
    // Hidden first, every pass: a control that the panel does not show never reappears,
    // whatever made it visible in between.
    for (auto* control : hiddenControls())
        control->setVisible (false);

    // Each placed control then gets its bounds and is shown; a control that is both hidden and
    // placed ends up visible, because this loop runs second.
    for (const auto& [control, bounds] : designBounds())
    {
        control->setBounds (bounds);
        control->setVisible (true);
    }
}

void KVQuorbelAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The panel never changes at a given size, while the meters on it repaint every tick:
    // it is drawn once per size (and pixel density) and copied from then on.
    const auto density = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pictureWidth = juce::roundToInt ((float)getWidth() * density);
    const auto pictureHeight = juce::roundToInt ((float)getHeight() * density);

    // A zero-sized window gets a plain fill and no picture, so no empty image is ever created.
    if (pictureWidth <= 0 || pictureHeight <= 0)
    {
        g.fillAll (backgroundColour);
        return;
    }

    // The picture is redrawn only when its pixel size differs from the cached one; a density
    // change that alters that size rebuilds it too.
    if (panelPicture.getWidth() != pictureWidth || panelPicture.getHeight() != pictureHeight)
    {
        // paintPanel's fillAll covers every pixel, so the image needs no alpha channel and no
        // initial clearing (the false argument).
        panelPicture = juce::Image (juce::Image::RGB, pictureWidth, pictureHeight, false, juce::SoftwareImageType());
        juce::Graphics pictureGraphics (panelPicture);
        // Scaling by density lets paintPanel work in logical window pixels while filling the whole
        // physical picture.
        pictureGraphics.addTransform (juce::AffineTransform::scale (density));
        paintPanel (pictureGraphics);
    }

    // Scaling back by 1 / density maps the picture onto the window so that one picture pixel lands
    // on one physical pixel.
    g.drawImageTransformed (panelPicture, juce::AffineTransform::scale (1.0f / density));
}

void KVQuorbelAudioProcessorEditor::paintPanel (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    // Scan lines are 5 window pixels apart at every size, so they are drawn before the scaling.
    g.setColour (scanLineColour);
    // One-pixel rows every 5 logical pixels across the whole window, drawn before the content
    // transform is added.
    for (int y = 0; y < getHeight(); y += 5)
        g.fillRect (0, y, getWidth(), 1);

    // The saved state is restored when the function returns, so the content transform applies only
    // to what follows here.
    const juce::Graphics::ScopedSaveState saved (g);
    // From here on every coordinate is in design pixels, mapped onto the window by the content
    // transform.
    g.addTransform (contentTransformForSize());

    // The header gradient runs vertically, from lighter at the top to near-black at headerHeight.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b1d1f), 0.0f, 0.0f, juce::Colour (0xff060708), 0.0f,
                                             (float)headerHeight, false));
    g.fillRect (0, 0, designWidth, headerHeight);

    // A thin accent line under the header with 18-pixel margins on both sides (18 + 1724 = 1742,
    // which is 18 short of 1760).
    g.setColour (KVPalette::accent.withAlpha (0.28f));
    g.fillRect (18, 81, 1724, 1);

    // Below the header every number is a final design coordinate.
    for (const auto& panel : sectionPanels)
        drawSectionPanel (g, panel);

    drawTexts (g, sectionTitles, titleColour, juce::Font (14.0f, juce::Font::bold), juce::Justification::centredLeft);
    drawTexts (g, patchColumnCaptions, columnCaptionColour, juce::Font (9.5f, juce::Font::bold),
               juce::Justification::centredLeft);

    // A divider across the patch bay at y 894, 16 pixels inside each side of its panel, above the
    // FLAM heading.
    g.setColour (dividerColour.withAlpha (0.42f));
    g.fillRect (1362, 894, 368, 1);

    g.setColour (titleColour);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText ("FLAM", Rect (1362, 906, 160, 20), juce::Justification::centredLeft, true);

    g.setColour (dividerColour.withAlpha (0.38f));
    // Each voice divider runs 322 pixels down from the caption row at y 272 to y 594, which is 16
    // above the voice panel's bottom at 610.
    for (const auto x : voiceDividerXs)
        g.fillRect (x, 272, 1, 322);

    const auto captionFont = juce::Font (11.0f, juce::Font::bold);
    drawTexts (g, voiceColumnCaptions, captionColour, captionFont, juce::Justification::centred);
    drawTexts (g, sequencerRowCaptions, captionColour, captionFont, juce::Justification::centredLeft);
    drawTexts (g, sampleHoldCaptions, captionColour, captionFont, juce::Justification::centred);

    // Two dots in the two S&H trace colours, inside the DUAL SCOPE caption band that spans y 1238
    // to 1256.
    g.setColour (KVPalette::sampleHold1Trace);
    g.fillEllipse (818.0f, 1243.0f, 7.0f, 7.0f);
    g.setColour (KVPalette::sampleHold2Trace);
    g.fillEllipse (935.0f, 1243.0f, 7.0f, 7.0f);

    g.setColour (dividerColour.withAlpha (0.38f));
    // These dividers separate the three S&H areas and run 130 pixels down from y 1236.
    g.fillRect (574, 1236, 1, 130);
    g.fillRect (1186, 1236, 1, 130);

    // Seven faint rules between the patch rows, one row spacing apart; i starts at 1, so no rule
    // is drawn at y 140 itself.
    g.setColour (juce::Colour (0xff505356).withAlpha (0.2f));
    for (int i = 1; i < 8; ++i)
        g.fillRect (1364, 140 + KVEditorPlacements::patchRowSpacing * i, 364, 1);
}
