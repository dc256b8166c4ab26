#pragma once
// CString: one text shown as a row of glyphs (CChar) that it creates, updates, draws and deletes
// itself. The text carries "@" control codes that change layout, colour, size and reveal speed,
// pause the reveal, set the script's wait word, start voices and change the speaker's expression. Its
// layout (placing glyphs, line breaks, the hanging indent, centring, ruby) is in layout.cpp.

#include <cstdint>
#include <string>
#include <vector>

#include "scene/core/object.h"

class CChar;

// Text styles: exactly one of these values. Each selects a font preset, a layer, a speed, the glyph
// fade and the centring.
enum {
    TS_MESSAGE = 0x1,
    TS_MESSAGE_INSTANT = 0x2,
    TS_NAME = 0x4,
    TS_CHOICE = 0x8,
    TS_BACKLOG = 0x10,
    TS_HELP = 0x20,
    TS_CAPTION = 0x40,
    TS_SLOT = 0x80,
    TS_SLOT_DATE = 0x100,
    TS_SAVE_INFO = 0x200,
    TS_CENTRED = 0x400,
    TS_CONFIG_LABEL = 0x800,
    TS_MESSAGE_BOX = 0x1000,
};

enum { KINSOKU_NO_START = 1, KINSOKU_NO_END = 2 };

// The states of a text: open, and closing while its glyphs fade out.
enum { STRING_OPEN = 0, STRING_CLOSING = 1 };

// Creation record words of a text.
enum {
    STRING_WORD_COLOUR = 9,
    STRING_WORD_STYLE = 10,
    STRING_WORD_WRAP = 11,
    STRING_WORD_OWNER = 12,
};

enum { VOICE_NAME_SIZE = 32, RUBY_PRESET = 6 };

// What a text asks of the voice player (the sound objects install these; until then a text has no
// voice): start a voice by member name at a volume in percent (it becomes g_voice), and read and move
// the position of the current one.
struct TextVoiceHooks {
    CObject* (*start)(const char* name, int volumePercent);
    int (*positionMs)(CObject* voice);
    void (*seekMs)(CObject* voice, int ms);
};
extern TextVoiceHooks g_textVoice;

class CString : public CObject {
public:
    CString() = default;
    ~CString() override;

    void Create(ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw(CSurface* target) override;
    bool AddDrawState(DrawState& out) override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void Refresh() override;
    void Kill() override;
    void SetPosition(int newX, int newY) override;

    int Advance();
    void Append(const char* text);
    void FinishAll();
    // Plays the text's voice again (whatever its voice switch or the skip); 0 when it has none.
    int ReplayVoice();
    int GetBottom() const;
    int GetLineY(int line) const;
    int GetFirstPendingLine() const;
    int IsRevealDone() const;
    void SetColour(int newColour);
    // Every glyph rendered and copied onto target at its position, the text offset taken as zero: a
    // text drawn once into a picture of its owner's (chips, panels, labels).
    void DrawCharsNoOffset(CSurface* target);

    // Layout (layout.cpp).
    void AddChar(const char* c, int isGaiji);
    void NewLine();
    void CentreLine();
    void StretchLine();
    static int KinsokuClass(const char* c);

    const std::vector<CChar*>& Chars() const { return chars; }
    const char* PlainText() const { return plainText.c_str(); }
    const char* Source() const { return source.c_str(); }

    std::string source;
    size_t parsePos = 0;
    std::string plainText;
    size_t plainLimit = 0;
    std::vector<CChar*> chars;
    uint32_t colour = 0;
    int style = TS_MESSAGE;
    int glyphWidth = 0, glyphHeight = 0, charGap = 0, lineGap = 0;
    int speed = 32;
    int fadeFrames = 6;
    int revealDelay = 0;
    int wrapWidth = 0;
    int penX = 0, penY = 0;
    int lastLineY = 0;
    int lineCount = 0;
    int centred = 0;
    size_t firstUncentred = 0;
    int quoteDepth = 0;
    int justWrapped = 0;
    int pageChars = 0;
    char voiceName[VOICE_NAME_SIZE] = {};
    int voicePercent = 100;
    int voiceMark = 0;
    int voiceStarted = 0;
    int readInstant = 0;
    int owner = 0;
    // Counts the changes of the surface the glyphs' pictures live in (made, enlarged, cleared).
    int surfaceVersion = 0;

private:
    void Parse();
    // Reads count digit bytes at parsePos as byte - '0' each; false (parsePos at the terminator) when the
    // text ends first.
    bool ReadNumber(int count, int* out);
    void ControlCode(char code);
    void Ruby();
    void ExpressionChange(const std::string& name);
    // The quote depth's step for character c placed at the pen (the message's and the ruby base's).
    void TrackQuote(const char* c);
    CChar* NewGlyph(const char* c, int px, int py, int w, int h, int delay, int isGaiji);
    void RemakeSurface();
    void AppendPlain(const char* c, int length, int isGaiji);
    bool MessageText() const { return style == TS_MESSAGE; }
    bool MessageStyle() const { return style == TS_MESSAGE || style == TS_MESSAGE_INSTANT; }
    bool LaidOut() const { return MessageStyle() || style == TS_BACKLOG; }
    void DeleteGlyphs();
    bool m_stopParse = false;
};

// The style's font preset (record of the system record's fontPresets), or -1 for no style.
int StylePreset(int style);
