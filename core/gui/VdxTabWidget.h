#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/helpers/TextHelpers.h"

class QAbstractButton;
class QAction;
class QLabel;
class QScrollArea;
class QMenuBar;
class ModelGuiMediator;

// Base of every settings tab. A tab builds its form in setupUi (called from
// its own constructor), receives its mediator in init and registers its
// widgets with it, and puts icons on its buttons in setIcons. Its settings
// pages are chosen through a menu bar whose actions reach the mediator.
class VdxTabWidget : public QWidget, public ToolTipFontSizeKeeper
{
    Q_OBJECT
public:
    // The scroll area a notice label is shown in, made on first use over
    // an empty place the label leaves in its layout (none for a label
    // outside a box layout).
    static QScrollArea *noticeArea(QLabel *notice);
    explicit VdxTabWidget(QWidget *parent = nullptr);
    ~VdxTabWidget() override;

    virtual void setupUi() = 0;
    virtual void init(ModelGuiMediator *mediator) = 0;
    virtual void setIcons() = 0;

    void setIconsDisabled(bool disabled) { m_iconsDisabled = disabled; }
    bool iconsDisabled() const { return m_iconsDisabled; }
    ModelGuiMediator *mediator() const { return m_mediator; }

    // Forwards to the mediator; does nothing while the tab holds none.
    void addUiElementForField(const QString &field, QObject *widget);

    // A page selector for the container: one menu-bar entry per page (in
    // sorted order), a menu for a page with sub-pages, and the label as the
    // corner indicator of the current page.
    QMenuBar *createMenuBar(QWidget *container, const QHash<QString, QStringList> &pages, QLabel *label);

    // Shows or hides a hint image behind a widget (an empty list or queue);
    // behind a tree it goes to the tree's viewport.
    static void setBackgroundImage(bool show, QWidget *widget, const QString &image);

    QString pageTitle(const QString &pageObjectName) const { return m_pageTitles.value(pageObjectName); }

    // Tool tips a tab builds later take this size; -1 until one is set.
    void setToolTipFontSize(int size) override { m_toolTipFontSize = size; }
    int toolTipFontSize() const { return m_toolTipFontSize; }

protected slots:
    void menuTriggered(QAction *action);

private:
    int m_toolTipFontSize = -1;

protected:
    // The common part of every init: the previous mediator is deleted and
    // the new one taken. A null mediator is reported with the tab's class
    // name; the result says whether the tab now holds a mediator.
    bool takeMediator(ModelGuiMediator *mediator);
    // The common part of every setIcons: each button gets the theme's icon
    // for its image name (ButtonIcons) unless icons are disabled or the theme
    // has none, when it keeps its text; then the tab adjusts its size.
    void applyButtonIcons(const QList<QPair<QAbstractButton *, QString>> &buttons);
    // A notice label beside an action: a lead line (may be empty) and its
    // items (reasons with their remedies, each shown whole, wrapped), plain
    // text, bold when it is a problem; no items hide it. It neither makes
    // the window larger nor moves anything in it: it stands over an empty
    // place of its width in its row and, when it says more than the row
    // holds, over up to half of what lies below the row; it shows as many
    // items, first first, as fit there and counts the others, which the log
    // holds. The tool tip holds all.
    static void showNotice(QLabel *notice, const QString &lead, const QStringList &items, bool problem);
    static void showNotice(QLabel *notice, const QString &text, bool problem);
    // The text a notice shows for these items, the last `left` of them
    // counted only.
    static QString noticeText(const QString &lead, const QStringList &items, int left = 0);


    ModelGuiMediator *m_mediator = nullptr;
    bool m_iconsDisabled = false;
    QHash<QString, QString> m_pageTitles;
};
