#pragma once
// Callbacks on nodes. A callback registered on a node is called after every
// outermost node-map operation that may have changed the node's value: a
// write of the node or of anything it depends on, an invalidation, polling.
// The engine calls each callback once with cbPostInsideLock while it still
// holds the map's lock and once with cbPostOutsideLock after releasing it; a
// callback reacts only to the kind it was made for.

#include <Kestravon/Export.h>
#include <Kestravon/GenApi/Types.h>

namespace Kestravon::GenApi {

struct INode;

class KESTRAVON_API CNodeCallback {
 public:
  CNodeCallback(INode* pNode, ECallbackType CallbackType) : m_pNode(pNode), m_CallbackType(CallbackType) {}
  virtual ~CNodeCallback() = default;
  CNodeCallback(const CNodeCallback&) = delete;
  CNodeCallback& operator=(const CNodeCallback&) = delete;

  // Called by the engine with the kind being delivered.
  virtual void operator()(ECallbackType CallbackType) const = 0;
  // Frees the callback; the engine calls it on deregistration and when the
  // node map is destroyed.
  virtual void Destroy() = 0;

  INode* GetNode() const { return m_pNode; }
  ECallbackType GetCallbackType() const { return m_CallbackType; }

 protected:
  INode* m_pNode;
  ECallbackType m_CallbackType;
};

// Calls (client.*member)(node) for the kind it was made for. Member is a
// member function of Client taking INode*.
template <class Client, class Member>
class KESTRAVON_API Member_NodeCallback : public CNodeCallback {
 public:
  Member_NodeCallback(INode* pNode, Client& client, Member member, ECallbackType CallbackType = cbPostInsideLock)
      : CNodeCallback(pNode, CallbackType), m_Client(client), m_pMemberFunc(member) {}

  void operator()(ECallbackType CallbackType) const override {
    if (m_pMemberFunc && CallbackType == m_CallbackType) (m_Client.*m_pMemberFunc)(m_pNode);
  }
  void Destroy() override { delete this; }

 private:
  Client& m_Client;
  Member m_pMemberFunc;
};

template <class Client, class Member>
CNodeCallback* make_NodeCallback(INode* pNode, Client& client, Member member,
                                 ECallbackType CallbackType = cbPostInsideLock) {
  return new Member_NodeCallback<Client, Member>(pNode, client, member, CallbackType);
}

}  // namespace Kestravon::GenApi
