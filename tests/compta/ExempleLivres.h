#pragma once

#include <initializer_list>

// A year's books before its end: capital 1 000 brought to the bank, sales of 900,
// purchases of 250 and a rebate of 20 on them; account 12 has no movement yet.
// Products less charges: 900 + 20 - 250 = 670.
inline const std::initializer_list<const char*> exemple = {
    "insert into compte values ('101', 'Capital', 2)",
    "insert into compte values ('12', 'Résultat de l''exercice', 2)",
    "insert into compte values ('512', 'Banque', 1)",
    "insert into compte values ('606', 'Achats', 3)",
    "insert into compte values ('609', 'Rabais sur achats', 3)",
    "insert into compte values ('706', 'Ventes', 4)",
    "insert into ecriture values (1, '2024-01-02', 'Apport en capital')",
    "insert into mouvement values (1, '512', 1000, 0)",
    "insert into mouvement values (1, '101', 0, 1000)",
    "insert into ecriture values (2, '2024-03-10', 'Ventes')",
    "insert into mouvement values (2, '512', 900, 0)",
    "insert into mouvement values (2, '706', 0, 900)",
    "insert into ecriture values (3, '2024-05-20', 'Achats')",
    "insert into mouvement values (3, '606', 250, 0)",
    "insert into mouvement values (3, '512', 0, 250)",
    "insert into ecriture values (4, '2024-06-30', 'Rabais obtenu')",
    "insert into mouvement values (4, '512', 20, 0)",
    "insert into mouvement values (4, '609', 0, 20)",
};
