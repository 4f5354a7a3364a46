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

create index ix_mouvement_numcpte on mouvement (numcpte);
-- New entry numbers start above the highest in use, read from this index.
create descending index ix_ecriture_numecr_desc on ecriture (numecr);
-- The entry window lists an entry's movements by credit.
create index ix_mouvement_ecriture_credit on mouvement (numecr, credit);

-- Each account's debit and credit totals and number of movements, for the balances,
-- kept as rows to add up: a movement written adds its amounts, one deleted or changed
-- takes its old amounts off by a row of its own. Two desks posting to one account thus
-- never wait for each other, nor for tasser_totaux, which folds each account's rows into
-- one. Amounts are counted exactly, as whole ten-thousandths.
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

create sequence gen_ecriture;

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

create trigger mouvement_totaux for mouvement
active after insert or update or delete position 0
as
begin
  if (deleting and rdb$get_context('USER_TRANSACTION', 'PURGE_TOTAUX') is not null) then
    insert into totalpurge values (old.numcpte, dixmilliemes(old.debit), dixmilliemes(old.credit));
  else
  begin
    if (not inserting) then
      insert into totalcompte values (old.numcpte, -dixmilliemes(old.debit), -dixmilliemes(old.credit), -1);
    if (not deleting) then
      insert into totalcompte values (new.numcpte, dixmilliemes(new.debit), dixmilliemes(new.credit), 1);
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

set term ; ^

insert into versionlivres values (2);

commit;
