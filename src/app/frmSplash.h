#pragma once
#include <QDialog>

#include <array>

class QLabel;
class QTimer;

/// Makes a window translucent: alpha 0 (clear) to 255 (opaque). 0 when the
/// opacity was set; 1 when alpha lies outside 0 to 255, the window untouched;
/// 2 when there is no window to set it on.
long SetFormOpacity(QWidget* window, int alpha);

/// The splash window: the program's title in large letters, fading in over the
/// screen and closing itself as soon as it is fully shown. Nothing in the
/// program opens it.
class frmSplash : public QDialog {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    std::array<QLabel*, 26> Label{};   ///< "Label1" to "Label26": the title, a letter each
    QLabel* lblMenu{};
    QLabel* lblPlatform{};
    QLabel* imgLogo{};
    QTimer* Timer1{};

    /// The alphas of the fade-in, in the order they are set: 0, 3, 6, ... 198.
    static QList<int> fadeAlphas();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTitle();
    void Form_Load();
    void Timer1_Timer();
    void fadeStep();

    bool m_loaded = false;
    QList<int> m_fade;            ///< the alphas still to set
    QTimer* m_fadeStep = nullptr;
};
