#pragma once
// The program's two windows as the start builds them, over stand-in dialogs and help: the real
// main window, built at once (its address in form), and the real about box, handed to
// quandoAperta once it is up in its own loop. The close query is the main window's.

#include "supporto.h"

#include "app/avvio.h"
#include "app/taboutbox.h"
#include "editor/tmainform.h"

#include <functional>
#include <memory>

namespace vendrisa::test
{

inline FinestreProgramma FinestreVere(Dialoghi& dialoghi, Aiuto& aiuto, TMainForm*& form,
                                      std::function<void(TAboutBox*)> quandoAperta)
{
    FinestreProgramma f;
    f.creaFinestraPrincipale = [&dialoghi, &aiuto, &form]() -> std::unique_ptr<QWidget> {
        auto w = std::make_unique<TMainForm>(dialoghi, aiuto);
        form = w.get();
        return w;
    };
    f.creaInformazioni = [quandoAperta]() -> std::unique_ptr<TAboutBox> {
        auto box = std::make_unique<TAboutBox>();
        QuandoModale([quandoAperta, b = box.get()](QWidget* w) {
            if (w == b)
                quandoAperta(b);
        });
        return box;
    };
    f.chiusuraConsentita = [&form] { return form->FormCloseQuery(); };
    return f;
}

} // namespace vendrisa::test
