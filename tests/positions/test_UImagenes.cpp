#include "positions/UImagenes.h"
#include "positions/UPosCarga.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage Decodifica(int n) {
    return QImage(QStringLiteral(":/positions/estado%1.png").arg(n))
        .convertToFormat(QImage::Format_ARGB32);
}

// The pictures are decoded once: every list, in every window, holds the very same pixels,
// and they are the pictures of the resources.
TEST(Imagenes, CadaListaCompartePixelesDecodificadosUnaVez) {
    QWidget padre;
    TListaImagenes a(nullptr), b(nullptr);
    TFPosCarga ventana(&padre, 1, 1, 1, 1, 2, 4, 1, 1.0, 1.0);
    ASSERT_EQ(a.Count(), 7);
    ASSERT_EQ(ventana.ImageList1->Count(), 7);
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(a.Imagen(n).constBits(), b.Imagen(n).constBits()) << n;
        EXPECT_EQ(a.Imagen(n).constBits(), ventana.ImageList1->Imagen(n).constBits()) << n;
        EXPECT_EQ(a.Imagen(n), Decodifica(n)) << n;
    }
}

// Shared pictures must not leak paint: painting on one window's surface, or on a copy of
// a list's picture, leaves the other windows and the lists as they were.
TEST(Imagenes, PintarUnaCopiaNoTocaLasDemas) {
    QWidget padre;
    TFPosCarga uno(&padre, 1, 1, 1, 1, 2, 4, 1, 1.0, 1.0);
    TFPosCarga dos(&padre, 1, 1, 2, 1, 2, 4, 1, 1.0, 1.0);
    const QImage antes = dos.Image1->Picture().copy();
    {
        QPainter p(&uno.Image1->Picture());
        p.fillRect(0, 0, 100, 98, Qt::red);
    }
    EXPECT_EQ(dos.Image1->Picture(), antes);
    uno.CambiaEstado(1);
    EXPECT_EQ(uno.Image1->Picture(), antes);

    QImage copia = uno.ImageList1->Imagen(3);
    copia.fill(Qt::blue);
    EXPECT_EQ(dos.ImageList1->Imagen(3), Decodifica(3));
    EXPECT_EQ(TListaImagenes(nullptr).Imagen(3), Decodifica(3));

    // The starting surface is picture 0 on white, and painting a window's one spares it.
    QImage cero(100, 100, QImage::Format_RGB32);
    cero.fill(Qt::white);
    QPainter(&cero).drawImage(0, 0, Decodifica(0));
    EXPECT_EQ(SuperficieInicial().size(), QSize(100, 98));
    EXPECT_EQ(SuperficieInicial(),
              cero.scaled(100, 98, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32));
}

TEST(Imagenes, SobreBlancoPorIndiceYTamano) {
    TListaImagenes lista(nullptr);
    for (int n = 0; n < 7; ++n) {
        QImage esperada(100, 100, QImage::Format_RGB32);
        esperada.fill(Qt::white);
        QPainter(&esperada).drawImage(0, 0, Decodifica(n));
        for (const QSize tam : {QSize(100, 98), QSize(100, 100), QSize(40, 30)}) {
            const QImage hecha = lista.SobreBlanco(n, tam);
            ASSERT_EQ(hecha.size(), tam) << n;
            EXPECT_EQ(hecha.convertToFormat(QImage::Format_RGB32),
                      esperada.scaled(tam, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32))
                << n << " " << tam.width() << "x" << tam.height();
            // Asked again, the same shared picture.
            EXPECT_EQ(lista.SobreBlanco(n, tam).constBits(), hecha.constBits());
        }
    }
    EXPECT_TRUE(lista.SobreBlanco(-1, QSize(100, 98)).isNull());
    EXPECT_TRUE(lista.SobreBlanco(7, QSize(100, 98)).isNull());
}

// The picture is shown centred in the component, at its size when it fits, else scaled
// down keeping its proportions.
TEST(Imagenes, TImagenCentraYReduceEnProporcion) {
    QImage cuadro(40, 20, QImage::Format_RGB32);
    cuadro.fill(Qt::red);
    const struct {
        QSize Componente;
        QRect Dibujo;
    } casos[] = {{{100, 100}, {30, 40, 40, 20}},
                 {{40, 20}, {0, 0, 40, 20}},
                 {{20, 100}, {0, 45, 20, 10}},
                 {{100, 10}, {40, 0, 20, 10}}};
    for (const auto &c : casos) {
        TImagen imagen(nullptr);
        imagen.resize(c.Componente);
        imagen.PonPicture(cuadro);
        QImage lienzo(c.Componente, QImage::Format_RGB32);
        lienzo.fill(Qt::white);
        imagen.render(&lienzo);
        QRect rojo;
        for (int y = 0; y < lienzo.height(); ++y)
            for (int x = 0; x < lienzo.width(); ++x)
                if (lienzo.pixel(x, y) == qRgb(255, 0, 0))
                    rojo |= QRect(x, y, 1, 1);
        EXPECT_EQ(rojo, c.Dibujo) << c.Componente.width() << "x" << c.Componente.height();
    }
}

} // namespace
