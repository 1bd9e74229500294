#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QObject;
class QWidget;

// Texts set once on a widget that outlives a switch of language (an entry of a menu built with its
// screen, the tooltip of a standing toolbar) keep the language they were set in unless they are set
// again. These helpers set them now and again whenever the kit's widgets restyle (after every switch
// of language or theme), for as long as the owner lives.

// Runs `relabel` now and after every restyle while `owner` lives.
void followLanguage(QObject* owner, std::function<void()> relabel);

// The button's text, or the widget's tooltip, of a translation key, kept in the current language.
void setTranslatedText(QAbstractButton* button, const QString& key);
void setTranslatedToolTip(QWidget* widget, const QString& key);
