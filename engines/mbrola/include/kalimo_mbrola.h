/* KALIMO's diphone synthesizer: phoneme lines in, 16-bit mono samples out.
 *
 * One synthesizer per process, driven through plain C calls so that any program can
 * load the library by name at run time and look the calls up one by one.
 *
 * Input is text, one phoneme a line:  NAME DURATION_MS [POSITION_% PITCH_HZ]...
 *   ";" starts a comment, "#" alone ends an utterance (like flush_MBR), "_" is silence.
 * Output is 16-bit signed samples, one channel, at the database's rate (16000 Hz for
 * our voices) unless setFreq_MBR asks for another.
 *
 * Every call that can fail returns a negative number (or sets the error that
 * lastError_MBR reports); none throws, none aborts the program.
 */
#ifndef KALIMO_MBROLA_H
#define KALIMO_MBROLA_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define KALIMO_MBR_API __declspec(dllexport)
#else
#define KALIMO_MBR_API __attribute__((visibility("default")))
#endif

/* Error codes of lastError_MBR (0: the last input was accepted). */
enum {
    MBR_ERROR_NONE = 0,
    MBR_ERROR_NO_DATABASE = -1,   /* no database loaded, or it cannot be opened */
    MBR_ERROR_BAD_DATABASE = -2,  /* truncated, corrupt or of another format */
    MBR_ERROR_SYNTAX = -3,        /* a phoneme line that cannot be read */
    MBR_ERROR_UNKNOWN_PHONEME = -4,
    MBR_ERROR_UNKNOWN_DIPHONE = -5,
    MBR_ERROR_ARGUMENT = -6,      /* a null pointer, a bad count or sample type */
    MBR_ERROR_MEMORY = -7
};

/* Sample types of readtype_MBR. */
enum {
    MBR_LIN16 = 0, /* 16-bit signed, native byte order (what read_MBR gives) */
    MBR_LIN8 = 1,  /* 8-bit unsigned, silence 128 */
    MBR_ULAW = 2,  /* 8-bit mu-law */
    MBR_ALAW = 3   /* 8-bit A-law */
};

/* A phoneme built by a program instead of a text line (see setParser_MBR). */
typedef struct MBR_Phone MBR_Phone;

/* A parser of the program's own: called with every line written; it fills `phone`
 * (already reset) and returns 1 when the line is a phoneme, 0 when it holds none
 * (a comment, a blank line), 2 to end the utterance, negative when it is malformed. */
typedef int (*MBR_ParseLine)(void* user, const char* line, MBR_Phone* phone);

/* Loads the database at `path` (a file). 0 on success, negative on failure, with
 * nothing left loaded. */
KALIMO_MBR_API int init_MBR(const char* path);
/* Like init_MBR, then renames and clones phonemes. Both lists are blank-separated
 * pairs "DATABASE_NAME INPUT_NAME" (either may be null): a rename gives a database
 * phoneme another input name (the old one is no longer read); a clone adds an input
 * name that speaks as the database phoneme. */
KALIMO_MBR_API int init_rename_MBR(const char* path, const char* renames, const char* clones);
/* Queues phoneme text (any number of lines; an unfinished last line waits for the
 * rest). 0 when accepted, negative on the first error (lastError_MBR tells it). */
KALIMO_MBR_API int write_MBR(const char* text);
/* Ends the utterance: everything written becomes readable. 0, or negative. */
KALIMO_MBR_API int flush_MBR(void);
/* Copies up to `count` samples into `buffer`. Returns how many: 0 while more input is
 * needed or when everything has been delivered; negative on a bad argument, or once
 * the database file no longer gives the samples it held when loaded (MBR_ERROR_BAD_DATABASE). */
KALIMO_MBR_API int read_MBR(short* buffer, int count);
/* read_MBR in another sample type (MBR_LIN16 ... MBR_ALAW); `count` in samples. */
KALIMO_MBR_API int readtype_MBR(void* buffer, int count, int type);
/* Frees the database and everything queued. */
KALIMO_MBR_API void close_MBR(void);
/* Drops pending input and output and clears the error; the database stays. */
KALIMO_MBR_API void reset_MBR(void);
KALIMO_MBR_API int lastError_MBR(void);
/* Copies the last error's text (zero-terminated, cut to `length`); returns its length. */
KALIMO_MBR_API int lastErrorStr_MBR(char* buffer, int length);
/* Nonzero: an unknown phoneme or diphone is spoken as silence instead of failing. */
KALIMO_MBR_API void setNoError_MBR(int noError);
KALIMO_MBR_API int getNoError_MBR(void);
/* Output sampling rate in Hz (8000..48000); the voice keeps its pitch and timing. */
KALIMO_MBR_API void setFreq_MBR(int freq);
KALIMO_MBR_API int getFreq_MBR(void);
/* Loudness: every sample is multiplied by `ratio` (0..8), saturating. */
KALIMO_MBR_API void setVolumeRatio_MBR(float ratio);
KALIMO_MBR_API float getVolumeRatio_MBR(void);
/* Copies the library's version text; returns its length. */
KALIMO_MBR_API int getVersion_MBR(char* buffer, int length);
/* Database facts by index: 0 its description, 1 its phonemes, 2 its sampling rate
 * and pitch. Returns the text's length, or negative for an unknown index or no
 * database. */
KALIMO_MBR_API int getDatabaseInfo_MBR(char* buffer, int length, int index);
/* Installs a parser for the written lines (null: back to the built-in one). */
KALIMO_MBR_API int setParser_MBR(MBR_ParseLine parser, void* user);

/* Phonemes for a parser: a name (at most 7 characters are kept), a duration in ms
 * and pitch targets. init_Phone returns null when out of memory. */
KALIMO_MBR_API MBR_Phone* init_Phone(const char* name, float durationMs);
KALIMO_MBR_API void reset_Phone(MBR_Phone* phone, const char* name, float durationMs);
KALIMO_MBR_API void close_Phone(MBR_Phone* phone);
/* Adds a target: `position` in percent of the duration, `hertz` the pitch there.
 * 0, or negative for a null phone or when the phone holds its limit of targets. */
KALIMO_MBR_API int appendf0_Phone(MBR_Phone* phone, float position, float hertz);

#ifdef __cplusplus
}
#endif

#endif
