// The panel's one geometry, in design pixels of the 1760 x 1376 canvas: which controls
// show, where each one sits, and the painted background, header, section panels,
// titles, captions and dividers under them. Only the content transform depends on the
// window size; every layout pass applies the same bounds.

#include "controls/KVPalette.h"
#include "editor/KVQuorbelAudioProcessorEditor.h"

#include <cmath>

namespace
{
using Rect = juce::Rectangle<int>;

constexpr int stepColumnSpacing = 126;
constexpr int patchRowSpacing = 94;
constexpr int sampleHold2Offset = 1204;

// A voice knob under its caption: the caption is 7 px wider on each side.
constexpr int knobWidth = 80, knobHeight = 94, knobCaptionWidth = 94, knobCaptionHeight = 18;

// The boxes along the bottom of the voice panel.
constexpr int boxCaptionY = 548, boxY = 568, boxCaptionHeight = 17, boxHeight = 27;

const juce::Colour& backgroundColour = KVPalette::panelBlack;
const juce::Colour scanLineColour = juce::Colour (0xff37393b).withAlpha (0.08f);
const juce::Colour& titleColour = KVPalette::title;
const juce::Colour captionColour (0xffb4b5b2);
const juce::Colour columnCaptionColour (0xff919496);
const juce::Colour dividerColour (0xff5a5c5e);

struct Text
{
    const char* text;
    Rect bounds;
};

const Rect sectionPanels[] = {
    {14, 96, 1322, 134},   // global / clock / scale
    {14, 240, 1322, 370},  // analog percussion voice
    {14, 620, 1322, 560},  // 8-step sequencer
    {1346, 96, 400, 1084}, // patch bay
    {14, 1190, 1732, 186}, // dual S&H
};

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

const int voiceDividerXs[] = {320, 626, 748, 990, 1118};

const Text voiceColumnCaptions[] = {
    {"VCO 1 / PITCH EG", {14, 272, 306, 18}}, {"VCO 2 / FM / SYNC", {320, 272, 306, 18}},
    {"NOISE", {626, 272, 122, 18}},           {"FILTER / VCF EG", {748, 272, 242, 18}},
    {"VCA / LPG", {990, 272, 128, 18}},       {"DRIVE / VALVE", {1118, 272, 218, 18}},
};

const Text sequencerRowCaptions[] = {
    {"PITCH  (SEMITONES / SCALE QUANTIZED)", {112, 658, 330, 18}},
    {"VELOCITY  (MIDI 1-127)", {112, 826, 220, 18}},
};

const Text sampleHoldCaptions[] = {
    {"S&H 1", {54, 1238, 430, 18}},
    {"DUAL SCOPE", {650, 1238, 460, 18}},
    {"S&H 2", {1276, 1238, 430, 18}},
};

void drawTexts (juce::Graphics& g, const Text* texts, size_t count, juce::Colour colour, juce::Font font,
                juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    for (size_t i = 0; i < count; ++i)
        g.drawText (texts[i].text, texts[i].bounds, justification, true);
}

template<size_t N>
void drawTexts (juce::Graphics& g, const Text (&texts)[N], juce::Colour colour, juce::Font font,
                juce::Justification justification)
{
    drawTexts (g, texts, N, colour, font, justification);
}

void drawSectionPanel (juce::Graphics& g, Rect panel)
{
    const auto outer = panel.toFloat();
    g.setColour (juce::Colour (0xff020304));
    g.fillRoundedRectangle (outer, 7.0f);

    const auto inset = [&outer] (float by)
    {
        return juce::Rectangle<float> (outer.getX() + by, outer.getY() + by,
                                       std::max (outer.getWidth() - 2.0f * by, 0.0f),
                                       std::max (outer.getHeight() - 2.0f * by, 0.0f));
    };

    g.setColour (juce::Colour (0x85484a4c));
    g.drawRoundedRectangle (inset (2.0f), 6.0f, 1.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff202122), outer.getX(), outer.getY(),
                                             juce::Colour (0xff111213), outer.getRight(), outer.getBottom(), false));
    g.fillRoundedRectangle (inset (5.0f), 4.0f);
}
} // namespace

std::vector<KVQuorbelAudioProcessorEditor::Placement> KVQuorbelAudioProcessorEditor::designBounds()
{
    std::vector<Placement> placements{
        // Header
        {&makerLogo, {18, 13, 190, 40}},
        {&productLogo, {664, 2, 432, 78}},
        {&aboutButton, {1512, 33, 100, 25}},
        {&userPresetBox, {230, 18, 180, 27}},
        {&previousPresetButton, {414, 18, 26, 27}},
        {&nextPresetButton, {442, 18, 26, 27}},
        {&savePresetButton, {475, 18, 58, 27}},
        {&saveAsPresetButton, {537, 18, 78, 27}},
        {&deletePresetButton, {619, 18, 68, 27}},

        // Global / clock / scale
        {&dawSyncToggle, {34, 134, 112, 28}},
        {&hostStatusLabel, {28, 166, 126, 20}},
        {&playButton, {166, 134, 100, 30}},
        {&tempoLabel, {282, 114, 86, 17}},
        {&tempoKnob, {278, 126, 92, 90}},
        {&rootLabel, {402, 124, 74, 17}},
        {&rootBox, {402, 146, 74, 28}},
        {&scaleLabel, {492, 124, 132, 17}},
        {&scaleBox, {492, 146, 132, 28}},
        {&pitchRouteLabel, {660, 124, 124, 17}},
        {&pitchRouteBox, {660, 146, 124, 28}},
        {&resetAllButton, {930, 146, 112, 28}},
        {&volumeLabel, {1200, 112, 124, 17}},
        {&volumeKnob, {1214, 126, 92, 96}},

        // Voice: the cells that do not follow the knob-under-caption rule
        {&hardSyncLabel, {529, 420, 94, 18}},
        {&hardSyncSwitch, {547, 442, 58, 86}},
        {&tubeGlow, {1137, 302, 180, 96}},
        {&vco1OctaveDownButton, {62, 568, 46, 26}},
        {&vco1OctaveUpButton, {112, 568, 46, 26}},
        {&vco2OctaveDownButton, {368, 568, 46, 26}},
        {&vco2OctaveUpButton, {418, 568, 46, 26}},

        // Sequencer
        {&seq1DirectionLabel, {348, 628, 116, 17}},
        {&seq1DirectionBox, {348, 648, 116, 27}},
        {&seq1LengthLabel, {480, 628, 72, 17}},
        {&seq1LengthBox, {480, 648, 72, 27}},
        {&pitchRangeLabel, {1118, 674, 116, 18}},
        {&pitchRangeSlider, {1130, 700, 32, 108}},
        {&randomPitchButton, {1180, 750, 82, 31}},
        {&velocityRangeLabel, {1112, 842, 122, 18}},
        {&velocityRangeSlider, {1130, 868, 32, 104}},
        {&randomVelocityButton, {1180, 918, 82, 31}},
        {&probabilityLabel, {24, 998, 106, 18}},
        {&ratchetLabel, {24, 1094, 106, 18}},
        {&slideLabel, {24, 1140, 106, 18}},

        // Flam block of the patch bay panel
        {&flamButton, {1406, 974, 96, 36}},
        {&flamTimeLabel, {1548, 950, 92, 18}},
        {&flamTimeKnob, {1548, 966, 92, 92}},

        {&sampleHoldScope, {650, 1256, 460, 82}},
    };

    const auto add = [&placements] (juce::Component& component, Rect bounds)
    { placements.emplace_back (&component, bounds); };

    const auto addKnobCell = [&add] (juce::Label& label, juce::Slider& knob, int x, int y)
    {
        add (label, {x - 7, y - knobCaptionHeight, knobCaptionWidth, knobCaptionHeight});
        add (knob, {x, y, knobWidth, knobHeight});
    };

    const auto addBoxCell = [&add] (juce::Label& label, juce::ComboBox& box, int x, int width)
    {
        add (label, {x, boxCaptionY, width, boxCaptionHeight});
        add (box, {x, boxY, width, boxHeight});
    };

    addKnobCell (vco1EgDecayLabel, vco1EgDecayKnob, 76, 308);
    addKnobCell (vco1TuneLabel, vco1TuneKnob, 76, 438);
    addKnobCell (vco1EgAmountLabel, vco1EgAmountKnob, 180, 308);
    addKnobCell (vco1LevelLabel, vco1LevelKnob, 180, 438);
    addKnobCell (fmAmountLabel, fmAmountKnob, 330, 308);
    addKnobCell (vco2TuneLabel, vco2TuneKnob, 330, 438);
    addKnobCell (vco2EgAmountLabel, vco2EgAmountKnob, 433, 308);
    addKnobCell (vco2LevelLabel, vco2LevelKnob, 433, 438);
    addKnobCell (vco2EgDecayLabel, vco2EgDecayKnob, 536, 308);
    addKnobCell (noiseLevelLabel, noiseLevelKnob, 647, 373);
    addKnobCell (cutoffLabel, cutoffKnob, 770, 308);
    addKnobCell (vcfEgAmountLabel, vcfEgAmountKnob, 770, 438);
    addKnobCell (resonanceLabel, resonanceKnob, 888, 308);
    addKnobCell (vcfDecayLabel, vcfDecayKnob, 888, 438);
    addKnobCell (vcaDecayLabel, vcaDecayKnob, 1014, 438);
    addKnobCell (driveLabel, driveKnob, 1134, 438);
    addKnobCell (tubeGainLabel, tubeGainKnob, 1240, 438);

    // The blend's caption is set larger than the others and gets a wider cell.
    add (vcaLpgBlendLabel, {992, 288, 124, 22});
    add (vcaLpgBlendKnob, {1014, 308, knobWidth, knobHeight});

    addBoxCell (vco1WaveLabel, vco1WaveBox, 168, 126);
    addBoxCell (vco2WaveLabel, vco2WaveBox, 474, 126);
    addBoxCell (lpgMaterialLabel, lpgMaterialBox, 998, 112);

    for (int i = 0; i < 8; ++i)
    {
        const auto step = (size_t)i;
        const auto c = stepColumnSpacing * i;
        add (pitchStepLabels[step], {139 + c, 680, 44, 18});
        add (pitchStepKnobs[step], {120 + c, 700, 82, 102});
        add (seq1StepLeds[step], {154 + c, 802, 14, 14});
        add (velocityStepLabels[step], {139 + c, 848, 44, 18});
        add (velocityStepKnobs[step], {120 + c, 868, 82, 102});
        add (stepProbabilityKnobs[step], {127 + c, 978, 68, 92});
        add (stepRatchetBoxes[step], {130 + c, 1094, 62, 27});
        add (stepSlideButtons[step], {130 + c, 1136, 62, 26});
    }

    for (int k = 0; k < 8; ++k)
    {
        const auto cable = (size_t)k;
        const auto r = patchRowSpacing * k;
        add (patchLabels[cable], {1363, 143 + r, 30, 24});
        add (patchSourceBoxes[cable], {1396, 140 + r, 145, 28});
        add (patchDestinationBoxes[cable], {1546, 140 + r, 184, 28});
        add (patchAmountKnobs[cable], {1396, 178 + r, 334, 32});
    }

    struct SampleHoldCell
    {
        juce::Component& control;
        Rect sampleHold1Bounds;
    };
    const SampleHoldCell sampleHold1[] = {
        {sh1RateLabel, {122, 1236, 82, 17}},     {sh1RateKnob, {116, 1250, 92, 92}},
        {sh1SyncButton, {238, 1264, 82, 28}},    {sh1LoopButton, {232, 1302, 50, 28}},
        {sh1LoopLengthBox, {286, 1302, 40, 28}}, {sh1SlewLabel, {354, 1236, 82, 17}},
        {sh1SlewKnob, {348, 1250, 92, 92}},      {sh1Led, {488, 1242, 14, 14}},
    };
    juce::Component* const sampleHold2[] = {&sh2RateLabel,     &sh2RateKnob,  &sh2SyncButton, &sh2LoopButton,
                                            &sh2LoopLengthBox, &sh2SlewLabel, &sh2SlewKnob,   &sh2Led};
    for (size_t i = 0; i < std::size (sampleHold1); ++i)
    {
        add (sampleHold1[i].control, sampleHold1[i].sampleHold1Bounds);
        add (*sampleHold2[i], sampleHold1[i].sampleHold1Bounds.translated (sampleHold2Offset, 0));
    }

    return placements;
}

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

    if (pictureWidth <= 0 || pictureHeight <= 0)
    {
        g.fillAll (backgroundColour);
        return;
    }

    if (panelPicture.getWidth() != pictureWidth || panelPicture.getHeight() != pictureHeight)
    {
        panelPicture = juce::Image (juce::Image::RGB, pictureWidth, pictureHeight, false, juce::SoftwareImageType());
        juce::Graphics pictureGraphics (panelPicture);
        pictureGraphics.addTransform (juce::AffineTransform::scale (density));
        paintPanel (pictureGraphics);
    }

    g.drawImageTransformed (panelPicture, juce::AffineTransform::scale (1.0f / density));
}

void KVQuorbelAudioProcessorEditor::paintPanel (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    // Scan lines are 5 window pixels apart at every size, so they are drawn before the scaling.
    g.setColour (scanLineColour);
    for (int y = 0; y < getHeight(); y += 5)
        g.fillRect (0, y, getWidth(), 1);

    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (contentTransformForSize());

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b1d1f), 0.0f, 0.0f, juce::Colour (0xff060708), 0.0f,
                                             (float)headerHeight, false));
    g.fillRect (0, 0, designWidth, headerHeight);

    g.setColour (KVPalette::accent.withAlpha (0.28f));
    g.fillRect (18, 81, 1724, 1);

    // Below the header every number is a final design coordinate.
    for (const auto& panel : sectionPanels)
        drawSectionPanel (g, panel);

    drawTexts (g, sectionTitles, titleColour, juce::Font (14.0f, juce::Font::bold), juce::Justification::centredLeft);
    drawTexts (g, patchColumnCaptions, columnCaptionColour, juce::Font (9.5f, juce::Font::bold),
               juce::Justification::centredLeft);

    g.setColour (dividerColour.withAlpha (0.42f));
    g.fillRect (1362, 894, 368, 1);

    g.setColour (titleColour);
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText ("FLAM", Rect (1362, 906, 160, 20), juce::Justification::centredLeft, true);

    g.setColour (dividerColour.withAlpha (0.38f));
    for (const auto x : voiceDividerXs)
        g.fillRect (x, 272, 1, 322);

    const auto captionFont = juce::Font (11.0f, juce::Font::bold);
    drawTexts (g, voiceColumnCaptions, captionColour, captionFont, juce::Justification::centred);
    drawTexts (g, sequencerRowCaptions, captionColour, captionFont, juce::Justification::centredLeft);
    drawTexts (g, sampleHoldCaptions, captionColour, captionFont, juce::Justification::centred);

    g.setColour (KVPalette::sampleHold1Trace);
    g.fillEllipse (818.0f, 1243.0f, 7.0f, 7.0f);
    g.setColour (KVPalette::sampleHold2Trace);
    g.fillEllipse (935.0f, 1243.0f, 7.0f, 7.0f);

    g.setColour (dividerColour.withAlpha (0.38f));
    g.fillRect (574, 1236, 1, 130);
    g.fillRect (1186, 1236, 1, 130);

    g.setColour (juce::Colour (0xff505356).withAlpha (0.2f));
    for (int i = 1; i < 8; ++i)
        g.fillRect (1364, 140 + patchRowSpacing * i, 364, 1);
}
