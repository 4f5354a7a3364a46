#pragma once

#include "Cu_controleur.h"

namespace data {
class Field;
} // namespace data

// A controller: a program's datasets and what it does with them, made by each window or
// report that shows them (ui::DataModule::create<TC_x>(owner) in their FormCreate). Its
// constructor gives tb its table and declares the fields and queries; DataModuleCreate
// opens them. The template's reads the description every database has, RDB$DATABASE,
// so that it runs on any books: a new program's first controller names its own table.
class TC_ : public TC_controleur {
    Q_OBJECT
public:
    explicit TC_(QObject* owner);

    data::Field* tbCHARSET;

    void DataModuleCreate(QObject* sender) override;
};
