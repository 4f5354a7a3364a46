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
-- The entry window lists an entry's movements by credit.
create index ix_mouvement_ecriture_credit on mouvement (numecr, credit);

create exception e_compte_mouvemente
  'Le compte @1 a encore des mouvements : supprimez-les d''abord';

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

-- Credits minus debits of the charge (3) and product (4) accounts: positive
-- for a profit, 0 when there is no such movement.
create procedure resultat
returns (res double precision)
as
begin
  select coalesce(sum(m.credit), 0) - coalesce(sum(m.debit), 0)
  from mouvement m
  join compte c on c.numcpte = m.numcpte
  where c.typecpte in (3, 4)
  into :res;
  suspend;
end^

-- Null when the entry has no movement.
create procedure sommedebitecr (ecr integer)
returns (val double precision)
as
begin
  select sum(debit) from mouvement where numecr = :ecr into :val;
  suspend;
end^

create procedure sommecreditecr (ecr integer)
returns (val double precision)
as
begin
  select sum(credit) from mouvement where numecr = :ecr into :val;
  suspend;
end^

set term ; ^

commit;
