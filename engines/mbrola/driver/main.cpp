// kalimo-mbrola: speaks a file of phoneme lines into a WAV file.
//
//   kalimo-mbrola [-e] [-f HZ] [-v RATIO] VOICE IN.pho OUT.wav
//
// "-" reads the lines from standard input or writes the sound to standard output.
// Lines that cannot be spoken are reported with their line number and skipped; the
// rest is still spoken, and the exit status is then 1. -e speaks unknown phonemes
// and diphones as silence instead.
#include <kalimo_mbrola.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: kalimo-mbrola [-e] [-f HZ] [-v RATIO] VOICE IN.pho OUT.wav\n"
                 "  - for IN reads standard input, - for OUT writes standard output\n"
                 "  -e        speak unknown phonemes and diphones as silence\n"
                 "  -f HZ     output sampling rate (default: the voice's)\n"
                 "  -v RATIO  loudness factor (default 1)\n");
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The canonical 44-byte header of 16-bit mono sound.
void wavHeader(std::uint8_t* h, std::uint32_t rate, std::uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    h[20] = 1, h[21] = 0, h[22] = 1, h[23] = 0;
    put32(h + 24, rate);
    put32(h + 28, rate * 2);
    h[32] = 2, h[33] = 0, h[34] = 16, h[35] = 0;
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}

struct Output {
    std::FILE* file = nullptr;
    bool seekable = false;
    std::vector<std::uint8_t> held;  // all of it, when the header cannot be rewritten at the end
    std::uint64_t bytes = 0;
    bool failed = false;

    void write(const short* s, int n) {
        std::uint8_t b[2 * 4096];
        for (int i = 0; i < n; ++i) {
            b[2 * i] = static_cast<std::uint8_t>(s[i]);
            b[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(s[i]) >> 8);
        }
        bytes += 2u * n;
        if (!seekable)
            held.insert(held.end(), b, b + 2 * n);
        else if (std::fwrite(b, 1, 2u * n, file) != 2u * n)
            failed = true;
    }
};

void drain(Output& out) {
    short buffer[4096];
    int n;
    while ((n = read_MBR(buffer, 4096)) > 0) out.write(buffer, n);
}

std::string lastError() {
    char text[512];
    lastErrorStr_MBR(text, sizeof text);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    bool noError = false;
    int freq = 0;
    float volume = 1;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1]; ++i) {
        std::string opt = argv[i];
        if (opt == "-e") {
            noError = true;
        } else if ((opt == "-f" || opt == "-v") && i + 1 < argc) {
            char* end;
            double v = std::strtod(argv[++i], &end);
            if (*end || !(v > 0)) {
                std::fprintf(stderr, "kalimo-mbrola: %s needs a positive number, not \"%s\"\n", opt.c_str(), argv[i]);
                return 2;
            }
            (opt == "-f" ? freq = static_cast<int>(v) : volume = static_cast<float>(v), 0);
        } else if (opt == "-h" || opt == "--help") {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }
    if (argc - i != 3) {
        usage();
        return 2;
    }
    const char* voice = argv[i];
    const char* inName = argv[i + 1];
    const char* outName = argv[i + 2];

    if (freq) setFreq_MBR(freq);
    if (init_MBR(voice) < 0) {
        std::fprintf(stderr, "kalimo-mbrola: %s\n", lastError().c_str());
        return 1;
    }
    setNoError_MBR(noError);
    setVolumeRatio_MBR(volume);

    bool fromStdin = std::strcmp(inName, "-") == 0;
    std::FILE* in = fromStdin ? stdin : std::fopen(inName, "rb");
    if (!in) {
        std::fprintf(stderr, "kalimo-mbrola: %s cannot be opened\n", inName);
        close_MBR();
        return 1;
    }
    Output out;
    bool toStdout = std::strcmp(outName, "-") == 0;
    out.file = toStdout ? stdout : std::fopen(outName, "wb");
    if (!out.file) {
        std::fprintf(stderr, "kalimo-mbrola: %s cannot be created\n", outName);
        if (!fromStdin) std::fclose(in);
        close_MBR();
        return 1;
    }
    std::uint8_t header[44];
    wavHeader(header, static_cast<std::uint32_t>(getFreq_MBR()), 0);
    out.seekable = !toStdout || std::fseek(stdout, 0, SEEK_CUR) == 0;
    if (out.seekable && std::fwrite(header, 1, 44, out.file) != 44) out.failed = true;

    int status = 0;
    std::string line;
    long number = 0;
    int c;
    bool more = true;
    while (more) {
        line.clear();
        while ((c = std::fgetc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        more = c != EOF;
        if (!more && line.empty()) break;
        ++number;
        line += '\n';
        if (write_MBR(line.c_str()) < 0) {
            std::fprintf(stderr, "kalimo-mbrola: %s:%ld: %s\n", fromStdin ? "-" : inName, number, lastError().c_str());
            status = 1;
        }
        drain(out);
    }
    if (std::ferror(in)) {
        std::fprintf(stderr, "kalimo-mbrola: %s cannot be read\n", inName);
        status = 1;
    }
    if (!fromStdin) std::fclose(in);
    if (flush_MBR() < 0) {
        std::fprintf(stderr, "kalimo-mbrola: %s\n", lastError().c_str());
        status = 1;
    }
    drain(out);
    close_MBR();

    if (out.bytes > 0xFFFFFFFFull - 36) {
        std::fprintf(stderr, "kalimo-mbrola: the sound is too long for a WAV file\n");
        status = 1;
    }
    wavHeader(header, header[24] | header[25] << 8 | header[26] << 16, static_cast<std::uint32_t>(out.bytes));
    if (!out.seekable) {
        if (std::fwrite(header, 1, 44, out.file) != 44 ||
            std::fwrite(out.held.data(), 1, out.held.size(), out.file) != out.held.size())
            out.failed = true;
    } else if (std::fseek(out.file, 0, SEEK_SET) != 0 || std::fwrite(header, 1, 44, out.file) != 44) {
        out.failed = true;
    }
    if ((toStdout ? std::fflush(out.file) : std::fclose(out.file)) != 0) out.failed = true;
    if (out.failed) {
        std::fprintf(stderr, "kalimo-mbrola: %s could not be written\n", outName);
        return 1;
    }
    return status;
}
