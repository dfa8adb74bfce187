#include "translate/translateform.h"

TranslateForm::TranslateForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmTranslate"));
    setWindowTitle(QStringLiteral("Translation"));
}
