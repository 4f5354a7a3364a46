-- Double-entry bookkeeping: accounts, entries, and the movements that make up
-- each entry. Run against an existing empty database:
--   isql-fb -q -i compta/schema.sql /path/to/compta.fdb

create table compte (
  numcpte      varchar(10) character set utf8 not null,
  intitulecpte varchar(50) character set utf8,
  -- 1 Actif, 2 Passif, 3 Charges, 4 Produits; another value is read like 2 and 4
  typecpte     smallint,
  constraint pk_compte primary key (numcpte)
);

create table ecriture (
  numecr     integer not null,
  dateecr    date,
  libelleecr varchar(50) character set utf8,
  constraint pk_ecriture primary key (numecr)
);

-- No foreign key on numcpte: a movement may name an account that has no row
-- (yet). Deleting an entry that still has movements is refused.
create table mouvement (
  numecr  integer not null,
  numcpte varchar(10) character set utf8 not null,
  debit   double precision default 0,
  credit  double precision default 0,
  constraint fk_mouvement_ecriture foreign key (numecr) references ecriture (numecr)
);

-- The closing entries that "Ecritures de regroupement" wrote: the audit file
-- (FEC) leaves them out. The mark goes with its entry when the reopening
-- purges the year.
create table regroupement (
  numecr integer not null,
  constraint pk_regroupement primary key (numecr),
  constraint fk_regroupement_ecriture foreign key (numecr) references ecriture (numecr) on delete cascade
);

-- Validated entries, and the day each was validated: such an entry, and its movements,
-- no longer change, nor can they be deleted, but by the purge of the year after its
-- archive. Kept beside the entries so that their table stays as it is.
create table validation (
  numecr         integer not null,
  datevalidation date not null,
  constraint pk_validation primary key (numecr),
  constraint fk_validation_ecriture foreign key (numecr) references ecriture (numecr) on delete cascade
);

-- Each validation asked for, up to the day given: no entry can be added dated that day
-- or before the latest of them.
create table validationlivres (
  jusquau     date not null,
  moment      timestamp not null,
  utilisateur varchar(63) character set utf8 not null
);

-- The reopenings: each archived its year before purging it. Validated entries are only
-- deleted in the transaction that writes one of these rows.
create table purgeexercice (
  cloture     date not null,
  moment      timestamp not null,
  utilisateur varchar(63) character set utf8 not null,
  archive     varchar(1000) character set utf8
);

-- Who wrote what: every insert, change and delete of an account, an entry or a movement,
-- with the server's user, the desk and the moment; written by the books' triggers alone,
-- and never changed afterwards.
create table journalmodif (
  numero      bigint not null,
  moment      timestamp not null,
  utilisateur varchar(63) character set utf8 not null,
  poste       varchar(255) character set utf8,
  adresse     varchar(255) character set utf8,
  -- COMPTE, ECRITURE, MOUVEMENT, VALIDATION or PURGE
  objet       varchar(10) character set utf8 not null,
  -- I an insert, U a change, D a delete
  operation   char(1) character set utf8 not null,
  avant       varchar(250) character set utf8,
  apres       varchar(250) character set utf8,
  constraint pk_journalmodif primary key (numero)
);

create index ix_journalmodif_moment on journalmodif (moment);

-- New entry numbers start above the highest in use, read from this index.
create descending index ix_ecriture_numecr_desc on ecriture (numecr);
-- The entry window lists an entry's movements by credit.
create index ix_mouvement_ecriture_credit on mouvement (numecr, credit);
-- The ledger lists an account's movements by entry, however many the account has; an
-- account's movements are found by it too (books made before it keep an index of their own
-- for that, which it makes useless).
create index ix_mouvement_compte_ecriture on mouvement (numcpte, numecr);

-- Each account's debit and credit totals and number of movements, for the balances,
-- kept as rows to add up: each transaction adds what its movements bring (and what a
-- movement deleted or changed takes off) to rows of its own, one an account. Two desks
-- posting to one account thus never wait for each other, nor for tasser_totaux, which
-- folds each account's rows into one. Amounts are counted exactly, as whole ten-thousandths.
create table totalcompte (
  numcpte    varchar(10) character set utf8 not null,
  debit      bigint not null,
  credit     bigint not null,
  mouvements integer not null
);

create index ix_totalcompte_numcpte on totalcompte (numcpte);

-- The purge of a closed year deletes every movement of that year: rather than a row of
-- totals for each, the trigger notes them here, in the purge's own transaction, and the
-- purge then takes them off the totals with one row an account.
create global temporary table totalpurge (
  numcpte varchar(10) character set utf8 not null,
  debit   bigint not null,
  credit  bigint not null
) on commit delete rows;

-- The layout of the books: a program that opens older books brings them to its own and
-- writes it here once all of that work has committed.
create table versionlivres (
  version integer not null
);

create exception e_compte_mouvemente
  'Le compte @1 a encore des mouvements : supprimez-les d''abord';

create exception e_tassement_instantane
  'Les totaux des comptes ne se regroupent que sur une vue unique des livres';

create exception e_ecriture_validee
  'L''écriture @1 est validée depuis le @2 : elle ne peut plus être modifiée ni supprimée. Pour la corriger, extournez-la';

create exception e_mouvement_valide
  'L''écriture @1 est validée depuis le @2 : ses mouvements ne peuvent plus être ajoutés, modifiés ni supprimés. Pour la corriger, extournez-la';

create exception e_periode_validee
  'Les écritures sont validées jusqu''au @1 : une écriture ne peut plus être datée de ce jour ni d''avant';

create exception e_validation_definitive
  'Une validation est définitive : elle ne se modifie ni ne se retire';

create exception e_validation_impossible
  'L''écriture @1 ne peut être validée : elle n''a pas de mouvement ou ne s''équilibre pas';

create exception e_journal_inalterable
  'Le journal des modifications ne se modifie ni ne s''efface';

create sequence gen_ecriture;

create sequence gen_journalmodif;

set term ^ ;

-- The movements of an account keep its number: they would be orphaned by a
-- delete or a renumbering.
create trigger compte_garde_mouvements for compte
active before update or delete position 0
as
begin
  if ((deleting or new.numcpte is distinct from old.numcpte)
      and exists (select 1 from mouvement where numcpte = old.numcpte)) then
    exception e_compte_mouvemente using (old.numcpte);
end^

-- An amount in whole ten-thousandths, as the program rounds money: to the nearest, an
-- exact tie going to the even one. The product by 10000 is rounded by the arithmetic; what
-- it lost (e) is recovered by splitting the amount in halves of 26 bits (Dekker), so that
-- the rounding is decided on the amount's exact binary value.
create function dixmilliemes (montant double precision)
returns bigint
as
declare variable a double precision;
declare variable p double precision;
declare variable c double precision;
declare variable haut double precision;
declare variable e double precision;
declare variable n bigint;
begin
  a = abs(coalesce(montant, 0));
  p = a * 10000;
  c = 134217729e0 * a;
  haut = c - (c - a);
  e = (haut * 10000 - p) + (a - haut) * 10000;
  n = floor(p);
  if (p - n > 0.5 or (p - n = 0.5 and (e > 0 or (e = 0 and mod(n, 2) = 1)))) then
    n = n + 1;
  return sign(coalesce(montant, 0)) * n;
end^

-- A transaction adds its movements to one row of totals of its own for each account, found
-- again by its key: rows no other transaction writes, so that no desk waits on another, and
-- a transaction of many movements (an import, a year-end) leaves one row an account rather
-- than one a movement. A row undone with its statement is not found again, and another is
-- written. The keys are remembered in the transaction's context for five hundred accounts:
-- the further ones get a row a movement, and the transaction keeps room for its other notes.
create trigger mouvement_totaux for mouvement
active after insert or update or delete position 0
as
  declare procedure ajouter (compte varchar(10) character set utf8, debit bigint, credit bigint, mouvements integer)
  as
    declare variable cle char(8) character set octets;
    declare variable retenu boolean;
    declare variable ajoute boolean = false;
    declare variable retenus integer;
  begin
    cle = rdb$get_context('USER_TRANSACTION', 'TOTAL ' || compte);
    retenu = cle is not null;
    if (retenu) then
    begin
      update totalcompte t
        set t.debit = t.debit + :debit, t.credit = t.credit + :credit, t.mouvements = t.mouvements + :mouvements
        where t.rdb$db_key = :cle and t.numcpte = :compte and t.rdb$record_version = current_transaction;
      ajoute = row_count > 0;
    end
    if (not ajoute) then
    begin
      insert into totalcompte values (:compte, :debit, :credit, :mouvements) returning rdb$db_key into :cle;
      if (not retenu) then
      begin
        retenus = coalesce(rdb$get_context('USER_TRANSACTION', 'TOTAUX_RETENUS'), 0);
        retenu = retenus < 500;
        if (retenu) then
          rdb$set_context('USER_TRANSACTION', 'TOTAUX_RETENUS', retenus + 1);
      end
      if (retenu) then
        rdb$set_context('USER_TRANSACTION', 'TOTAL ' || compte, cle);
    end
  end
begin
  if (deleting and rdb$get_context('USER_TRANSACTION', 'PURGE_TOTAUX') is not null) then
    insert into totalpurge values (old.numcpte, dixmilliemes(old.debit), dixmilliemes(old.credit));
  else
  begin
    if (not inserting) then
      execute procedure ajouter(old.numcpte, -dixmilliemes(old.debit), -dixmilliemes(old.credit), -1);
    if (not deleting) then
      execute procedure ajouter(new.numcpte, dixmilliemes(new.debit), dixmilliemes(new.credit), 1);
  end
end^

-- Folds each account's rows of totals into one, all accounts at once: their sums are
-- written, then every row this transaction sees but did not write is deleted. On one view
-- of the books, the rows deleted are the very rows added up, and a row another desk adds
-- meanwhile stays as it is, to be folded later; read committed, a row committed between
-- the sums and the delete would be lost, hence the refusal.
create procedure tasser_totaux
as
declare variable compte varchar(10) character set utf8;
declare variable debit bigint;
declare variable credit bigint;
declare variable mouvements integer;
begin
  if (rdb$get_context('SYSTEM', 'ISOLATION_LEVEL') <> 'SNAPSHOT') then
    exception e_tassement_instantane;
  -- Read through in the table's order and sorted: faster than by the index, account by
  -- account, once the rows are many.
  for select numcpte, sum(debit), sum(credit), sum(mouvements) from totalcompte
      group by numcpte plan (totalcompte natural)
      into :compte, :debit, :credit, :mouvements do
    if (mouvements <> 0 or debit <> 0 or credit <> 0) then
      insert into totalcompte values (:compte, :debit, :credit, :mouvements);
  delete from totalcompte where rdb$record_version <> current_transaction;
end^

-- Entries may also be inserted with explicit numbers, so the generator is
-- first moved past the highest number in use. The result is never 0.
create procedure idnouvelleecr
returns (idnew integer)
as
declare variable plushaut bigint;
declare variable courant bigint;
begin
  select maxvalue(coalesce(max(numecr), 0), 0) from ecriture into :plushaut;
  courant = gen_id(gen_ecriture, 0);
  if (courant < plushaut) then
    courant = gen_id(gen_ecriture, plushaut - courant);
  idnew = gen_id(gen_ecriture, 1);
  suspend;
end^

-- Credits minus debits of the charge (3) and product (4) accounts, from the totals the
-- books keep in ten-thousandths, so that the result is exact: positive for a profit, 0
-- when there is no such movement.
create procedure resultat
returns (res double precision)
as
declare variable n bigint;
begin
  select coalesce(sum(t.credit), 0) - coalesce(sum(t.debit), 0)
  from totalcompte t
  join compte c on c.numcpte = t.numcpte
  where c.typecpte in (3, 4)
  into :n;
  res = n / 10000e0;
  suspend;
end^

-- An entry's totals, added up in ten-thousandths. Null when the entry has no movement.
create procedure sommedebitecr (ecr integer)
returns (val double precision)
as
declare variable n bigint;
begin
  select sum(dixmilliemes(debit)) from mouvement where numecr = :ecr into :n;
  val = n / 10000e0;
  suspend;
end^

create procedure sommecreditecr (ecr integer)
returns (val double precision)
as
declare variable n bigint;
begin
  select sum(dixmilliemes(credit)) from mouvement where numecr = :ecr into :n;
  val = n / 10000e0;
  suspend;
end^

-- A day as the French write it, for the books' own messages: 05/01/2024.
create function date_fr (jour date)
returns varchar(10)
as
begin
  return lpad(extract(day from jour), 2, '0') || '/' || lpad(extract(month from jour), 2, '0') || '/'
         || extract(year from jour);
end^

-- An amount as the French write it, to the ten-thousandth when it has one: -1234,50.
create function montant_fr (montant double precision)
returns varchar(30)
as
declare variable n bigint;
declare variable f bigint;
begin
  if (montant is null) then
    return null;
  n = abs(dixmilliemes(montant));
  f = mod(n, 10000);
  return trim(iif(montant < 0 and n > 0, '-', '')) || (n / 10000) || ','
         || iif(mod(f, 100) = 0, lpad(f / 100, 2, '0'), lpad(f, 4, '0'));
end^

-- Whether this transaction is a reopening's purge, which has archived its year first.
create function purge_en_cours
returns boolean
as
begin
  return exists (select 1 from purgeexercice where rdb$record_version = current_transaction);
end^

-- A validated entry no longer changes, and the days validated take no new entry.
create trigger ecriture_validee for ecriture
active before insert or update or delete position 0
as
declare variable validee date;
declare variable limite date;
begin
  if (not inserting) then
    select datevalidation from validation where numecr = old.numecr into :validee;
  if (validee is not null and (updating or not purge_en_cours())) then
    exception e_ecriture_validee using (old.numecr, date_fr(validee));
  if (not deleting and new.dateecr is not null and (inserting or new.dateecr is distinct from old.dateecr)) then
  begin
    select max(jusquau) from validationlivres into :limite;
    if (new.dateecr <= limite) then
      exception e_periode_validee using (date_fr(limite));
  end
end^

-- Nor do the movements of a validated entry, nor can one be added to it.
create trigger mouvement_valide for mouvement
active before insert or update or delete position 0
as
declare variable validee date;
declare variable numero integer;
begin
  if (not inserting) then
  begin
    numero = old.numecr;
    select datevalidation from validation where numecr = old.numecr into :validee;
  end
  if (validee is null and not deleting) then
  begin
    numero = new.numecr;
    select datevalidation from validation where numecr = new.numecr into :validee;
  end
  if (validee is not null and (not deleting or not purge_en_cours())) then
    exception e_mouvement_valide using (numero, date_fr(validee));
end^

-- Only an entry that has movements and balances is validated, and for good.
create trigger validation_definitive for validation
active before insert or update or delete position 0
as
declare variable debit bigint;
declare variable credit bigint;
begin
  if (updating or (deleting and not purge_en_cours())) then
    exception e_validation_definitive;
  if (inserting) then
  begin
    select sum(dixmilliemes(debit)), sum(dixmilliemes(credit)) from mouvement where numecr = new.numecr
      into :debit, :credit;
    if (debit is null or debit <> credit) then
      exception e_validation_impossible using (new.numecr);
  end
end^

create trigger validationlivres_definitive for validationlivres
active before update or delete position 0
as
begin
  exception e_validation_definitive;
end^

-- Validates every entry dated up to the day given that has movements and balances, and
-- from then on takes no entry dated that day or before. Gives how many were validated.
create procedure valider_ecritures (jusquau date)
returns (validees integer)
as
begin
  insert into validation (numecr, datevalidation)
  select e.numecr, current_date from ecriture e
  where e.dateecr <= :jusquau
    and not exists (select 1 from validation v where v.numecr = e.numecr)
    and exists (select 1 from mouvement m where m.numecr = e.numecr)
    and (select sum(dixmilliemes(m.debit)) - sum(dixmilliemes(m.credit)) from mouvement m where m.numecr = e.numecr) = 0;
  validees = row_count;
  insert into validationlivres values (:jusquau, current_timestamp, current_user);
end^

-- One line of the record of changes, with who made it and from which desk: the server's
-- name for a desk that connects through the network, else the name the program gave.
create procedure noter_modification (objet varchar(10) character set utf8, operation char(1) character set utf8,
                                     avant varchar(250) character set utf8, apres varchar(250) character set utf8)
as
begin
  insert into journalmodif
  values (gen_id(gen_journalmodif, 1), current_timestamp, current_user,
          coalesce(rdb$get_context('SYSTEM', 'CLIENT_HOST'), rdb$get_context('USER_SESSION', 'POSTE')),
          rdb$get_context('SYSTEM', 'CLIENT_ADDRESS'), :objet, :operation, :avant, :apres);
end^

create trigger compte_journal for compte
active after insert or update or delete position 10
as
begin
  execute procedure noter_modification ('COMPTE', iif(inserting, 'I', iif(updating, 'U', 'D')),
    iif(inserting, null, old.numcpte || ' ' || coalesce(old.intitulecpte, '') || ', '
        || decode(old.typecpte, 1, 'Actif', 2, 'Passif', 3, 'Charges', 4, 'Produits', 'type ' || coalesce(old.typecpte, '?'))),
    iif(deleting, null, new.numcpte || ' ' || coalesce(new.intitulecpte, '') || ', '
        || decode(new.typecpte, 1, 'Actif', 2, 'Passif', 3, 'Charges', 4, 'Produits', 'type ' || coalesce(new.typecpte, '?'))));
end^

-- The purge of a year is recorded once, with its archive, rather than entry by entry.
create trigger ecriture_journal for ecriture
active after insert or update or delete position 10
as
begin
  if (not deleting or not purge_en_cours()) then
    execute procedure noter_modification ('ECRITURE', iif(inserting, 'I', iif(updating, 'U', 'D')),
      iif(inserting, null, 'n° ' || old.numecr || ' du ' || coalesce(date_fr(old.dateecr), '?') || ' : '
          || coalesce(old.libelleecr, '')),
      iif(deleting, null, 'n° ' || new.numecr || ' du ' || coalesce(date_fr(new.dateecr), '?') || ' : '
          || coalesce(new.libelleecr, '')));
end^

create trigger mouvement_journal for mouvement
active after insert or update or delete position 10
as
begin
  if (not deleting or rdb$get_context('USER_TRANSACTION', 'PURGE_TOTAUX') is null or not purge_en_cours()) then
    execute procedure noter_modification ('MOUVEMENT', iif(inserting, 'I', iif(updating, 'U', 'D')),
      iif(inserting, null, 'écriture ' || old.numecr || ', compte ' || old.numcpte || ' : débit '
          || coalesce(montant_fr(old.debit), '0,00') || ', crédit ' || coalesce(montant_fr(old.credit), '0,00')),
      iif(deleting, null, 'écriture ' || new.numecr || ', compte ' || new.numcpte || ' : débit '
          || coalesce(montant_fr(new.debit), '0,00') || ', crédit ' || coalesce(montant_fr(new.credit), '0,00')));
end^

create trigger validationlivres_journal for validationlivres
active after insert position 10
as
begin
  execute procedure noter_modification ('VALIDATION', 'I', null, 'écritures jusqu''au ' || date_fr(new.jusquau));
end^

create trigger purgeexercice_journal for purgeexercice
active after insert position 10
as
begin
  execute procedure noter_modification ('PURGE', 'D', 'exercice clos le ' || date_fr(new.cloture),
                                        substring(coalesce('archivé dans ' || new.archive, '') from 1 for 250));
end^

create trigger journalmodif_inalterable for journalmodif
active before update or delete position 0
as
begin
  exception e_journal_inalterable;
end^

set term ; ^

-- A clerk's desk connects as its own user with the role SAISIE: it reads the books and
-- writes accounts, entries and movements, and nothing else; the books' code is granted
-- what it writes on the clerk's behalf. Validating and the year-end work stay with the
-- books' owner.
create role saisie;

grant select on compte to role saisie;
grant select on regroupement to role saisie;
grant select on versionlivres to role saisie;
grant select on validationlivres to role saisie;
grant select on journalmodif to role saisie;
grant select, insert, update, delete on ecriture to role saisie;
grant select, insert, update, delete on mouvement to role saisie;
grant insert, update, delete on compte to role saisie;
grant select on purgeexercice to role saisie, function purge_en_cours;
grant select on validation to role saisie, trigger ecriture_validee, trigger mouvement_valide;
grant select, insert on validation to procedure valider_ecritures;
grant select on ecriture to procedure valider_ecritures;
grant select on mouvement to procedure valider_ecritures, trigger validation_definitive;
grant select on validationlivres to trigger ecriture_validee;
grant insert on validationlivres to procedure valider_ecritures;
grant select on totalcompte to role saisie;
grant select, insert, delete on totalcompte to procedure tasser_totaux;
grant select, insert, update on totalcompte to trigger mouvement_totaux;
grant insert on totalpurge to trigger mouvement_totaux;
grant insert on journalmodif to procedure noter_modification;
grant usage on sequence gen_journalmodif to procedure noter_modification;
grant usage on sequence gen_ecriture to procedure idnouvelleecr;

grant execute on procedure idnouvelleecr to role saisie;
grant execute on procedure resultat to role saisie;
grant execute on procedure sommedebitecr to role saisie;
grant execute on procedure sommecreditecr to role saisie;
grant execute on procedure tasser_totaux to role saisie;
grant execute on procedure noter_modification to trigger compte_journal, trigger ecriture_journal,
  trigger mouvement_journal, trigger validationlivres_journal, trigger purgeexercice_journal;
grant execute on function dixmilliemes to role saisie, trigger mouvement_totaux, trigger validation_definitive,
  procedure sommedebitecr, procedure sommecreditecr, procedure valider_ecritures, function montant_fr;
grant execute on function date_fr to role saisie, trigger ecriture_validee, trigger mouvement_valide, trigger ecriture_journal,
  trigger validationlivres_journal, trigger purgeexercice_journal;
grant execute on function montant_fr to trigger mouvement_journal;
grant execute on function purge_en_cours to trigger ecriture_validee, trigger mouvement_valide,
  trigger validation_definitive, trigger ecriture_journal, trigger mouvement_journal;

grant usage on exception e_compte_mouvemente to trigger compte_garde_mouvements;
grant usage on exception e_tassement_instantane to procedure tasser_totaux;
grant usage on exception e_ecriture_validee to trigger ecriture_validee;
grant usage on exception e_periode_validee to trigger ecriture_validee;
grant usage on exception e_mouvement_valide to trigger mouvement_valide;
grant usage on exception e_validation_definitive to trigger validation_definitive, trigger validationlivres_definitive;
grant usage on exception e_validation_impossible to trigger validation_definitive;
grant usage on exception e_journal_inalterable to trigger journalmodif_inalterable;

insert into versionlivres values (4);

commit;
