/*
 * Holds what one saved cart shares while it is stored. The constructor applies the cart's branch
 * and point of sale to the run and fixes the date, parte and time from one clock reading. Open
 * caches datasets under an upper-cased logical name, so repeated lookups reuse one dataset, and
 * the destructor closes every cached one. FindCustomer, LookUpArticle and Parameter all go through
 * Open. The session keeps references to the run and the cart, so both must outlive it.
 */
#include "request/cart_session.h"

#include "tables/name_file.h"
#include "xbase/core/runtime_error.h"
#include "xbase/core/text.h"

namespace morvento::request {

CartSession::CartSession(tables::RunContext& run, const CartRequest& cart)
    : run_(run), cart_(cart) {
  if (cart.suc) run.suc = *cart.suc;
  if (cart.pv) run.pv = *cart.pv;
  // One reading serves every date, parte and time the cart writes, so that a run around
  // midnight never files a record under two days.
  const platform::CivilTime now = run.clock().Now();
  today_ = xbase::DateOf(now);
  // Built from today_, so the parte always names the same day as the records' date.
  parte_ = xbase::Dtos(today_) + "0";
  time_ = xbase::TimeText(now);
}

CartSession::~CartSession() {
  // Each dataset that went into the cache is closed here, including those the lookups opened.
  for (auto& [name, dataset] : opened_) dataset->Close();
}

std::shared_ptr<sql::Dataset> CartSession::Open(std::string_view logical_name) {
  // Keys are upper-cased, so "Stock\Articulo" and "STOCK\ARTICULO" share one dataset.
  const std::string key = xbase::Upper(logical_name);
  if (auto found = opened_.find(key); found != opened_.end()) return found->second;
  std::shared_ptr<sql::Dataset> dataset;
  try {
    dataset = tables::NameFile(run_, logical_name).dataset;
  } catch (const std::exception& error) {
    run_.Log("No se pudo abrir " + std::string(logical_name) + ": " + error.what());
    return nullptr;
  }
  if (dataset == nullptr) {
    run_.Log("No se pudo abrir " + std::string(logical_name));
    return nullptr;
  }
  opened_[key] = dataset;
  if (auto* dbf = dynamic_cast<tables::MyDbfDataSet*>(dataset.get()); dbf && !dbf->IsOpen()) {
    run_.Log("No se pudo abrir " + std::string(logical_name));
    return nullptr;
  }
  return dataset;
}

tables::MyDbfDataSet* CartSession::OpenDbf(std::string_view logical_name) {
  std::shared_ptr<sql::Dataset> dataset = Open(logical_name);
  auto* dbf = dynamic_cast<tables::MyDbfDataSet*>(dataset.get());
  // A nullptr from Open was already logged, so only a table that is not DBF gets its own line
  // here. Both cases return nullptr.
  if (dataset != nullptr && dbf == nullptr) {
    run_.Log(std::string(logical_name) + " no es una tabla dBase");
  }
  return dbf;
}

std::optional<CustomerFacts> CartSession::FindCustomer() {
  std::shared_ptr<sql::Dataset> customers = Open("Ventas\\Clientes");
  if (customers == nullptr || cart_.customer.empty()) return std::nullopt;
  // The order is set on every call, so the seek does not depend on the order the cached dataset
  // was left in.
  customers->OrdSetFocus("CliCod");
  // A seek finds the first code that begins with the text sought: only an equal code counts.
  if (!customers->Seek(xbase::Value(cart_.customer)) ||
      xbase::AllTrim(customers->Field("CCOD").text()) != cart_.customer) {
    return std::nullopt;
  }
  // `code` keeps CCOD as stored, untrimmed, while name and email are trimmed. The comparison above
  // used a trimmed copy.
  return CustomerFacts{customers->Field("CCOD").text(), customers->Field("CIVA").text(),
                       xbase::AllTrim(customers->Field("CRASO").text()),
                       xbase::AllTrim(customers->Field("CEMAIL").text())};
}

ArticleFacts CartSession::LookUpArticle(const std::string& code) {
  ArticleFacts facts;
  std::shared_ptr<sql::Dataset> articles = Open("Stock\\Articulo");
  // The code is trimmed before seeking and comparing, so " ABC " finds article ABC.
  const std::string wanted = xbase::AllTrim(code);
  // Any miss returns the defaults: both flags false, weight 0, group two blanks.
  if (articles == nullptr || wanted.empty()) return facts;
  articles->OrdSetFocus("ArtCod");
  if (!articles->Seek(xbase::Value(wanted)) ||
      xbase::AllTrim(articles->Field("ACOD").text()) != wanted) {
    return facts;
  }
  facts.auxiliary_stock = articles->Field("ASTOAUX").logical();
  facts.weighed = articles->Field("APESA").logical();
  facts.weight = articles->Field("APESO").number();
  facts.group = articles->Field("ARUB").text();
  return facts;
}

xbase::Value CartSession::Parameter(std::string_view logical_name, std::string_view field) {
  std::shared_ptr<sql::Dataset> table = Open(logical_name);
  if (table == nullptr) return xbase::Value();
  // The value comes from the first record. An empty table gives an empty text, while a table that
  // cannot be opened gives a nil value.
  table->GoTop();
  if (table->Eof()) return xbase::Value(std::string());
  return table->Field(field);
}

}  // namespace morvento::request
