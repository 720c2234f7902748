/*
 * Loads the window pictures and paints them, centred in a widget or through a list. Decoding
 * happens once, in function-local statics whose references stay valid until the program ends. All
 * lists start from the same pictures, which is why one cache of scaled results can serve them all.
 */
#include "positions/UImagenes.h"

#include <QPainter>

#include <map>
#include <tuple>

namespace {

// A picture missing from the resources leaves its place transparent rather than empty,
// so that an index stays an index.
QVector<QImage> DecodificaEstados() {
    QVector<QImage> imagenes;
    for (int n = 0; n < 7; ++n) {
        QImage img(QStringLiteral(":/positions/estado%1.png").arg(n));
        if (img.isNull()) {
            img = QImage(100, 100, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
        }
        imagenes.append(img.convertToFormat(QImage::Format_ARGB32));
    }
    return imagenes;
}

QImage DecodificaSuperficie() {
    QImage inicial(QStringLiteral(":/positions/superficie.png"));
    // A picture of the wrong size is replaced as well, so the surface is 100 x 98 in either case.
    if (inicial.isNull() || inicial.size() != QSize(100, 98)) {
        inicial = QImage(100, 98, QImage::Format_RGB32);
        inicial.fill(Qt::white);
    }
    return inicial.convertToFormat(QImage::Format_RGB32);
}

} // namespace

const QVector<QImage> &ImagenesDeEstado() {
    static const QVector<QImage> Imagenes = DecodificaEstados();
    return Imagenes;
}

const QImage &SuperficieInicial() {
    static const QImage Superficie = DecodificaSuperficie();
    return Superficie;
}

TImagen::TImagen(QWidget *Padre) : QWidget(Padre) {}

void TImagen::PonPicture(const QImage &Imagen) {
    FPicture = Imagen;
    update();
}

void TImagen::paintEvent(QPaintEvent *) {
    if (FPicture.isNull())
        return;
    QSize tam = FPicture.size();
    // A 100 x 98 picture in a 50 x 80 widget shrinks to 50 x 49 and lands at x = 0, y = (80 - 49)
    // / 2 = 15. A smaller picture keeps its size.
    if (tam.width() > width() || tam.height() > height())
        tam.scale(size(), Qt::KeepAspectRatio);
    const QRect destino(QPoint((width() - tam.width()) / 2, (height() - tam.height()) / 2), tam);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(destino, FPicture);
}

TListaImagenes::TListaImagenes(QObject *Padre) : QObject(Padre), FImagenes(ImagenesDeEstado()) {}

void TListaImagenes::Draw(QPainter &Lienzo, int X, int Y, int Indice) const {
    if (Indice >= 0 && Indice < FImagenes.size())
        Lienzo.drawImage(X, Y, FImagenes.at(Indice));
}

QImage TListaImagenes::SobreBlanco(int Indice, const QSize &Tam) const {
    if (Indice < 0 || Indice >= FImagenes.size())
        return QImage();
    static std::map<std::tuple<int, int, int>, QImage> Hechas;
    // Looking up a new key inserts a null image, which marks the result as still to be made. Each
    // index and size pair asked for keeps its entry until the program ends.
    QImage &hecha = Hechas[std::make_tuple(Indice, Tam.width(), Tam.height())];
    if (hecha.isNull()) {
        QImage fresca(100, 100, QImage::Format_RGB32);
        fresca.fill(Qt::white);
        {
            // The inner block ends the painter before the image is scaled.
            QPainter p(&fresca);
            Draw(p, 0, 0, Indice);
        }
        hecha = fresca.scaled(Tam, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return hecha;
}
