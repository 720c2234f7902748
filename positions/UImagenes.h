#pragma once
// The pictures of a position window: the picture component that shows the state picture,
// and the list of the seven state pictures. The pictures are decoded once per program and
// shared by every window (QImage shares its pixels until one of them is painted on).
#include <QImage>
#include <QObject>
#include <QVector>
#include <QWidget>

class QPainter;

// The seven state pictures, 100 x 100 with a transparent ground, decoded on first use.
const QVector<QImage> &ImagenesDeEstado();
// The picture a window's surface starts with: 100 x 98, picture 0 on a white ground.
const QImage &SuperficieInicial();

// The picture of a window (`Image1`): keeps its own picture and shows it centred,
// scaled down in proportion when it does not fit.
class TImagen : public QWidget {
public:
    explicit TImagen(QWidget *Padre);
    QImage &Picture() { return FPicture; }
    const QImage &Picture() const { return FPicture; }
    void PonPicture(const QImage &Imagen);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage FPicture;
};

// The state pictures (`ImageList1`): 100 x 100 each, with a transparent ground.
class TListaImagenes : public QObject {
public:
    explicit TListaImagenes(QObject *Padre);
    int Count() const { return FImagenes.size(); }
    const QImage &Imagen(int Indice) const { return FImagenes.at(Indice); }
    void Draw(QPainter &Lienzo, int X, int Y, int Indice) const;
    // Picture `Indice` drawn on a fresh white 100 x 100 ground and scaled to `Tam`: what a
    // window paints over its surface. Every list holds the same pictures, so each result is
    // made once per program and shared; a null picture for an index out of range.
    QImage SobreBlanco(int Indice, const QSize &Tam) const;

private:
    QVector<QImage> FImagenes;
};
