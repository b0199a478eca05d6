// lumora-pngdiff OURS.png PEER.png [DIFF.png]: compares the covered pixels of two renderings of the
// same file: ours covers a pixel that is not black, the peer one brighter than half grey. A
// difference counts as real only where the peer's pixel and its eight neighbours agree (farther
// than one pixel from an edge). Prints "pixels=N differ=N real=N" and exits 0, or 2 on bad input.

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

namespace {

bool Covered(const QImage& img, int x, int y, bool peer)
{
    const QRgb c = img.pixel(x, y);
    if (peer)
        return qGray(c) >= 128;
    return (c & 0xFFFFFF) != 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: lumora-pngdiff OURS.png PEER.png [DIFF.png]\n");
        return 2;
    }
    const QImage ours(QString::fromLocal8Bit(argv[1])), peer(QString::fromLocal8Bit(argv[2]));
    if (ours.isNull() || peer.isNull() || ours.size() != peer.size()) {
        std::fprintf(stderr, "lumora-pngdiff: the images cannot be read or differ in size\n");
        return 2;
    }
    const int w = ours.width(), h = ours.height();
    QImage diff(w, h, QImage::Format_RGB32);
    diff.fill(Qt::black);
    long long differ = 0, real = 0, covered = 0;
    double ax = 0, ay = 0, an = 0, bx = 0, by = 0, bn = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (Covered(ours, x, y, false))
                ax += x, ay += y, an += 1;
            if (Covered(peer, x, y, true))
                bx += x, by += y, bn += 1;
        }
    if (qEnvironmentVariableIsSet("LUMORA_PNGDIFF_CENTROIDS") && an > 0 && bn > 0)
        std::printf("centroid ours=%.2f,%.2f peer=%.2f,%.2f\n", ax / an, ay / an, bx / bn, by / bn);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool a = Covered(ours, x, y, false), b = Covered(peer, x, y, true);
            covered += b;
            if (a == b) {
                if (a)
                    diff.setPixel(x, y, qRgb(80, 80, 80));
                continue;
            }
            ++differ;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && Covered(peer, nx, ny, true) != b)
                        edge = true;
                }
            if (!edge) {
                ++real;
                diff.setPixel(x, y, a ? qRgb(255, 0, 0) : qRgb(0, 255, 0)); // red: only ours, green: only peer
            } else {
                diff.setPixel(x, y, qRgb(90, 90, 200));
            }
        }
    if (argc > 3)
        diff.save(QString::fromLocal8Bit(argv[3]), "PNG");
    std::printf("pixels=%lld peer_covered=%lld differ=%lld real=%lld\n", (long long)w * h, covered, differ, real);
    return 0;
}
