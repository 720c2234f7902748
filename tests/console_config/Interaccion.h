#pragma once
// What a person does to the data-aware controls: type into a grid cell, pick from a
// looked-up column's list, press a navigator button; and what the grid shows.
#include "console/NavegadorDatos.h"
#include "console/RejillaDatos.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Brings the pages that hold the widget to the front, as a user clicks their tabs.
inline void MuestraPaginas(QWidget *w) {
    for (; w && w->parentWidget(); w = w->parentWidget())
        if (auto *pila = qobject_cast<QStackedWidget *>(w->parentWidget()))
            pila->setCurrentWidget(w);
}

inline int Columna(const TDBGrid *g, const char *nombre) {
    const int c = g->Modelo()->ColumnaDe(QString::fromLatin1(nombre));
    EXPECT_GE(c, 0) << g->objectName().toStdString() << " has no column " << nombre;
    return c;
}

inline QString Celda(const TDBGrid *g, int fila, const char *columna) {
    return g->model()->index(fila, Columna(g, columna)).data().toString();
}

inline void VeACelda(TDBGrid *g, int fila, const char *columna) {
    MuestraPaginas(g);
    g->setCurrentIndex(g->model()->index(fila, Columna(g, columna)));
}

// Types into the cell as a user does: the first key opens the editor, the rest go to it,
// and Return ends the typing (with confirma false the editor stays open).
inline void EscribeEnCelda(TDBGrid *g, int fila, const char *columna, const QString &texto,
                           bool confirma = true) {
    VeACelda(g, fila, columna);
    if (texto.isEmpty()) {
        // Clearing: open the editor, select all, delete.
        QTest::keyClick(g, Qt::Key_F2);
        auto *e = qobject_cast<QLineEdit *>(g->Delegado()->EditorAbierto());
        ASSERT_NE(e, nullptr);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
    } else {
        QTest::keyClicks(g, texto.left(1));
        auto *e = qobject_cast<QLineEdit *>(g->Delegado()->EditorAbierto());
        ASSERT_NE(e, nullptr) << "no cell editor opened";
        QTest::keyClicks(e, texto.mid(1));
    }
    if (confirma) {
        QTest::keyClick(g->Delegado()->EditorAbierto(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the view hands the text over once the key is done
    }
}

// A click or a double click of the left button on the cell, as the mouse gives it.
inline void ClicEnCelda(TDBGrid *g, int fila, const char *columna, bool doble = false) {
    MuestraPaginas(g);
    const QModelIndex i = g->model()->index(fila, Columna(g, columna));
    g->scrollTo(i);
    const QPoint centro = g->visualRect(i).center();
    if (doble)
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, centro);
    else
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centro);
}

// Keys as the keyboard gives them: each to whatever has the focus when it comes (the
// window must be active).
inline void Teclea(const QString &texto) {
    for (const QChar c : texto) {
        QWidget *foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr) << "nothing has the focus";
        QTest::keyClicks(foco, QString(c));
    }
}

inline void PulsaTecla(Qt::Key tecla) {
    QWidget *foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr) << "nothing has the focus";
    QTest::keyClick(foco, tecla);
    QCoreApplication::processEvents(); // a cell editor hands its text over once the key is done
}

// Opens the drop-down of a looked-up cell and picks the name by typing its first letters.
inline void EligeEnLista(TDBGrid *g, int fila, const char *columna, const QString &nombre) {
    VeACelda(g, fila, columna);
    QTest::keyClick(g, Qt::Key_F2);
    auto *lista = qobject_cast<QComboBox *>(g->Delegado()->EditorAbierto());
    ASSERT_NE(lista, nullptr) << "no drop-down list opened";
    QTest::keyClicks(lista, nombre);
    ASSERT_EQ(lista->currentText(), nombre);
    QTest::keyClick(lista, Qt::Key_Return);
    QCoreApplication::processEvents();
}

inline QStringList ElementosDeLista(TDBGrid *g, int fila, const char *columna) {
    VeACelda(g, fila, columna);
    QTest::keyClick(g, Qt::Key_F2);
    QStringList l;
    if (auto *lista = qobject_cast<QComboBox *>(g->Delegado()->EditorAbierto())) {
        for (int i = 0; i < lista->count(); ++i)
            l << lista->itemText(i);
        QTest::keyClick(lista, Qt::Key_Escape);
    }
    return l;
}

// A text as the grid drew it, where it drew it (in the viewport's coordinates).
struct TTextoDibujado {
    QString Texto;
    QRectF Lugar;
};

// A paint device that keeps the texts painted on it and nothing else.
class TDispositivoQueAnota : public QPaintDevice {
public:
    explicit TDispositivoQueAnota(const QWidget *como) : FComo(como) {}
    QPaintEngine *paintEngine() const override { return &FMotor; }
    const QList<TTextoDibujado> &Textos() const { return FMotor.Textos; }

protected:
    // The same metrics as the widget, so that its fonts measure as on the screen.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return FComo->width();
        case PdmHeight:
            return FComo->height();
        case PdmWidthMM:
            return FComo->widthMM();
        case PdmHeightMM:
            return FComo->heightMM();
        case PdmNumColors:
            return FComo->colorCount();
        case PdmDepth:
            return FComo->depth();
        case PdmDpiX:
            return FComo->logicalDpiX();
        case PdmDpiY:
            return FComo->logicalDpiY();
        case PdmPhysicalDpiX:
            return FComo->physicalDpiX();
        case PdmPhysicalDpiY:
            return FComo->physicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class TMotor : public QPaintEngine {
    public:
        TMotor() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &estado) override {
            if (estado.state() & DirtyTransform)
                FTransformacion = estado.transform();
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &t) override {
            const QRectF lugar(p.x(), p.y() - t.ascent(), t.width(), t.ascent() + t.descent());
            Textos.append({t.text(), FTransformacion.mapRect(lugar)});
        }
        Type type() const override { return User; }
        QList<TTextoDibujado> Textos;

    private:
        QTransform FTransformacion;
    };
    const QWidget *FComo;
    mutable TMotor FMotor;
};

// What the grid paints for the cell: its texts put together, and where they lie within it.
inline TTextoDibujado TextoDibujado(TDBGrid *g, int fila, const char *columna) {
    MuestraPaginas(g);
    const QModelIndex i = g->model()->index(fila, Columna(g, columna));
    g->scrollTo(i);
    TDispositivoQueAnota dispositivo(g->viewport());
    g->viewport()->render(&dispositivo, QPoint(), QRegion(g->visualRect(i)));
    TTextoDibujado d;
    for (const TTextoDibujado &t : dispositivo.Textos()) {
        d.Texto += t.Texto;
        d.Lugar = d.Lugar.isNull() ? t.Lugar : d.Lugar.united(t.Lugar);
    }
    return d;
}

inline void Pulsa(TDBNavigator *n, TBotonNavegador b) {
    QToolButton *boton = n->BotonDe(b);
    MuestraPaginas(n);
    ASSERT_TRUE(boton->isVisible()) << n->objectName().toStdString() << ": button hidden";
    ASSERT_TRUE(boton->isEnabled()) << n->objectName().toStdString() << ": button disabled";
    QTest::mouseClick(boton, Qt::LeftButton);
}

// Enabled buttons in their order, one letter each (F P N L I D E S C R), '-' for disabled.
inline std::string Habilitados(const TDBNavigator *n) {
    const char letras[] = "FPNLIDESCR";
    std::string s;
    for (int i = 0; i < NumBotonesNavegador; ++i)
        s += n->BotonDe(static_cast<TBotonNavegador>(i))->isEnabled() ? letras[i] : '-';
    return s;
}

inline std::string Texto(const QString &s) { return s.toStdString(); }
