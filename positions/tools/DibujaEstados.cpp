// Draws the seven position-state pictures (100 x 100, transparent ground) and the
// starting picture of the window's picture surface (picture 0 on white, 100 x 98).
// Run once by hand: DibujaEstados <resources/positions>. Not part of the library.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor Verde(0, 150, 40);
const QColor VerdeOscuro(0, 90, 20);
const QColor Contorno(60, 60, 60);
const QColor Rojo(220, 0, 0);

// The nozzle held level, spout to the left, drawn around the origin (about 84 x 44).
void Pistola(QPainter &p) {
    p.save();
    p.setPen(QPen(Contorno, 1.2));

    // Hose: leaves the back of the handle and falls away to the lower right.
    QPainterPath manguera;
    manguera.moveTo(34, 2);
    manguera.cubicTo(46, 4, 48, 22, 44, 40);
    QPen bordeManguera(Contorno, 9, Qt::SolidLine, Qt::RoundCap);
    p.strokePath(manguera, bordeManguera);
    p.strokePath(manguera, QPen(Qt::white, 6.5, Qt::SolidLine, Qt::RoundCap));

    // Spout: a white tube bent slightly down at its tip.
    QPainterPath pico;
    pico.moveTo(-14, -3);
    pico.lineTo(-36, -1);
    pico.lineTo(-42, 4);
    pico.lineTo(-39, 7);
    pico.lineTo(-34, 3);
    pico.lineTo(-14, 3);
    pico.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(pico);

    // Body and handle, green.
    QPainterPath cuerpo;
    cuerpo.moveTo(-16, -8);
    cuerpo.lineTo(20, -10);
    cuerpo.quadTo(36, -10, 37, 2);
    cuerpo.lineTo(34, 6);
    cuerpo.lineTo(12, 6);
    cuerpo.lineTo(-2, 8);
    cuerpo.lineTo(-16, 6);
    cuerpo.closeSubpath();
    p.setBrush(Verde);
    p.drawPath(cuerpo);

    // Trigger guard and lever under the handle.
    QPainterPath guarda;
    guarda.moveTo(-6, 7);
    guarda.quadTo(-6, 22, 10, 22);
    guarda.lineTo(30, 22);
    guarda.lineTo(33, 6);
    p.strokePath(guarda, QPen(VerdeOscuro, 4, Qt::SolidLine, Qt::RoundCap));
    p.setPen(QPen(Contorno, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 9), QPointF(24, 16));

    // A highlight along the top of the body.
    p.setPen(QPen(QColor(120, 220, 140), 1.5));
    p.drawLine(QPointF(-12, -5), QPointF(18, -7));
    p.restore();
}

void PistolaNivelada(QPainter &p, QPointF centro) {
    p.save();
    p.translate(centro);
    Pistola(p);
    p.restore();
}

// Hanging at rest: the level nozzle turned so that the spout points down.
void PistolaColgada(QPainter &p, QPointF centro) {
    p.save();
    p.translate(centro);
    p.rotate(-90);
    Pistola(p);
    p.restore();
}

void Reloj(QPainter &p, QRectF r) {
    p.save();
    p.setPen(QPen(Contorno, 1.5));
    p.setBrush(QColor(150, 100, 40));
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 3));
    p.drawRect(QRectF(r.left(), r.bottom() - 3, r.width(), 3));
    QPainterPath vidrio;
    const double x0 = r.left() + 2, x1 = r.right() - 2, cx = r.center().x(), cy = r.center().y();
    vidrio.moveTo(x0, r.top() + 3);
    vidrio.lineTo(x1, r.top() + 3);
    vidrio.lineTo(cx + 1.5, cy);
    vidrio.lineTo(x1, r.bottom() - 3);
    vidrio.lineTo(x0, r.bottom() - 3);
    vidrio.lineTo(cx - 1.5, cy);
    vidrio.closeSubpath();
    p.setBrush(QColor(220, 235, 250));
    p.drawPath(vidrio);
    // Sand: the upper part half run out, a heap below.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 190, 60));
    QPainterPath arriba;
    arriba.moveTo(x0 + 6, r.top() + 12);
    arriba.lineTo(x1 - 6, r.top() + 12);
    arriba.lineTo(cx, cy - 1);
    arriba.closeSubpath();
    p.drawPath(arriba);
    QPainterPath abajo;
    abajo.moveTo(x0 + 1, r.bottom() - 3);
    abajo.lineTo(x1 - 1, r.bottom() - 3);
    abajo.lineTo(cx, r.bottom() - 12);
    abajo.closeSubpath();
    p.drawPath(abajo);
    p.setPen(QPen(QColor(230, 190, 60), 1));
    p.drawLine(QPointF(cx, cy), QPointF(cx, r.bottom() - 10));
    p.restore();
}

void Texto(QPainter &p, QRectF r, const QString &texto, int pixeles) {
    p.save();
    QFont f("DejaVu Sans");
    f.setPixelSize(pixeles);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Rojo);
    p.drawText(r, Qt::AlignCenter, texto);
    p.restore();
}

QImage Nueva() {
    QImage img(100, 100, QImage::Format_ARGB32);
    img.fill(QColor(255, 255, 255, 0));
    return img;
}

QImage Dibuja(int n) {
    QImage img = Nueva();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF colgada(50, 50);
    const QPointF nivelada(52, 32);
    switch (n) {
    case 0:
        PistolaColgada(p, QPointF(38, 50));
        Reloj(p, QRectF(70, 30, 22, 40));
        break;
    case 1:
        PistolaColgada(p, colgada);
        break;
    case 2:
        PistolaNivelada(p, nivelada);
        Texto(p, QRectF(0, 56, 100, 44), QStringLiteral("?"), 40);
        break;
    case 3:
        PistolaNivelada(p, QPointF(52, 44));
        break;
    case 4:
        PistolaNivelada(p, nivelada);
        Texto(p, QRectF(0, 62, 100, 34), QStringLiteral("ALTO"), 24);
        break;
    case 5:
        PistolaNivelada(p, nivelada);
        Texto(p, QRectF(0, 62, 100, 34), QStringLiteral("NO AUT"), 20);
        break;
    case 6:
        PistolaColgada(p, colgada);
        p.setPen(QPen(Rojo, 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(90, 90));
        p.drawLine(QPointF(90, 10), QPointF(10, 90));
        break;
    }
    return img;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: DibujaEstados <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (int n = 0; n < 7; ++n) {
        const QString nombre = dir.filePath(QStringLiteral("estado%1.png").arg(n));
        if (!Dibuja(n).save(nombre)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(nombre));
            return 1;
        }
    }
    QImage blanco(100, 100, QImage::Format_RGB32);
    blanco.fill(Qt::white);
    {
        QPainter p(&blanco);
        p.drawImage(0, 0, Dibuja(0));
    }
    const QImage superficie =
        blanco.scaled(100, 98, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!superficie.save(dir.filePath(QStringLiteral("superficie.png"))))
        return 1;
    return 0;
}
